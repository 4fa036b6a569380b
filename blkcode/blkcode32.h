/* blkcode32: stateless routines working in place on caller-owned buffers.
 * Each scrambler is its own inverse: a second call with the same key restores the buffer. */
#ifndef BLKCODE32_H
#define BLKCODE32_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define BLKCODE_API __attribute__((visibility("default")))

BLKCODE_API int32_t EncryptXORBlock(unsigned char *buffer, int32_t length, const char *key);
BLKCODE_API int32_t EncryptSubstitutionBlock(unsigned char *buffer, int32_t length, const char *key);
BLKCODE_API int32_t EncryptTranspositionBlock(unsigned char *buffer, int32_t length, const char *key);
BLKCODE_API int32_t CRCBlock(const unsigned char *data, int32_t length);
BLKCODE_API int32_t Binary3toASCII4(const unsigned char *in3, char *out4);
BLKCODE_API int32_t ASCII4toBinary3(const char *in4, unsigned char *out3);
BLKCODE_API int32_t GetVersionBLKCODE(void);
BLKCODE_API int32_t WEP(int32_t ignored);

#ifdef __cplusplus
}
#endif

#endif
