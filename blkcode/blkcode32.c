/*
 * Scrambles buffers in place with a text key, computes a 16-bit checksum and turns groups of three
 * bytes into four printable characters and back. The scramblers read the key as a zero-terminated
 * string and derive from it a byte stream to XOR with or a block size to reverse. Each call starts
 * again at the beginning of its pattern, so data handled in pieces matches a single call only if
 * every piece but the last is a multiple of the pattern's length. The scramblers return 0, or 1
 * when memory runs out, in which case the buffer is unchanged.
 */
#include "blkcode/blkcode32.h"

#include <stdlib.h>
#include <string.h>

/* Lengths of the substitution pads, picked by key sum mod 50. Data scrambled with one
 * table only unscrambles with the same table: these values never change. */
static const int32_t PadLengths[50] = {
    131, 67,  211, 97,  173, 59,  241, 83,  149, 113, 197, 71,  229, 89,  163, 53,  251,
    101, 181, 79,  223, 61,  137, 107, 191, 73,  233, 93,  157, 47,  239, 103, 167, 77,
    199, 109, 227, 63,  151, 87,  193, 117, 217, 57,  179, 91,  247, 69,  139, 127};

static int32_t key_length(const char *key) { return (int32_t)strlen(key); }

/* Bytes are added as unsigned, so characters above 127 give the same sum whether or not char is
   signed on the platform. */
static int32_t key_sum(const char *key)
{
    int32_t sum = 0;
    for (const unsigned char *p = (const unsigned char *)key; *p; ++p)
        sum += *p;
    return sum;
}

int32_t EncryptXORBlock(unsigned char *buffer, int32_t length, const char *key)
{
    int32_t klen = key_length(key);
    /* An empty key leaves the buffer as it is and still reports success. */
    if (klen == 0)
        return 0;
    if (klen == 1) { /* the scrambled files' one-byte key: eight bytes at a time */
        const unsigned char k = (unsigned char)key[0];
        /* The multiplication copies the key byte into all eight bytes: 0x5A becomes
           0x5A5A5A5A5A5A5A5A. As they are all equal, byte order does not matter. */
        const uint64_t k8 = k * UINT64_C(0x0101010101010101);
        int32_t i = 0;
        for (; i + 8 <= length; i += 8) {
            uint64_t w;
            /* memcpy because the buffer may have any alignment. */
            memcpy(&w, buffer + i, 8);
            w ^= k8;
            memcpy(buffer + i, &w, 8);
        }
        /* The tail shorter than eight bytes: of 19 bytes, the last 3. */
        for (; i < length; ++i)
            buffer[i] ^= k;
        return 0;
    }
    for (int32_t i = 0, j = 0; i < length; ++i) {
        buffer[i] ^= (unsigned char)key[j];
        if (++j == klen)
            j = 0;
    }
    return 0;
}

int32_t EncryptSubstitutionBlock(unsigned char *buffer, int32_t length, const char *key)
{
    int32_t klen = key_length(key);
    if (klen == 0)
        return 0;
    int32_t sum = key_sum(key);
    /* Key "A" has the sum 65, and 65 % 50 = 15 picks a pad of 53 bytes. */
    int32_t n = PadLengths[sum % 50];
    unsigned char *pad = (unsigned char *)malloc((size_t)n);
    if (!pad)
        return 1;
    /* The running sum starts at the key sum, not at 0. For key "A" it goes 65, 130, 195, so the
       pad begins 65 ^ 130 = 195, then 65 ^ 195 = 130. */
    int32_t acc = sum;
    for (int32_t j = 0; j < n; ++j) {
        unsigned char c = (unsigned char)key[j % klen];
        acc = (acc + c) & 255;
        pad[j] = (unsigned char)(c ^ acc);
    }
    for (int32_t i = 0; i < length; ++i)
        buffer[i] ^= pad[i % n];
    free(pad);
    return 0;
}

int32_t EncryptTranspositionBlock(unsigned char *buffer, int32_t length, const char *key)
{
    if (length <= 0)
        return 0;
    unsigned char *scratch = (unsigned char *)malloc((size_t)length);
    if (!scratch)
        return 1;
    memcpy(scratch, buffer, (size_t)length);
    /* Block size from 2 to 17. Key "A" gives (1 + 65) % 16 + 2 = 4, which turns ABCDEF into
       DCBAFE. An empty key is not skipped here: it gives blocks of 2. */
    int32_t s = ((key_length(key) + key_sum(key)) % 16) + 2;
    int32_t index = 0;
    while (index < length) {
        /* The last block shrinks to what is left and is reversed within itself, so a second call
           finds the same block borders. */
        if (index + s > length)
            s = length - index;
        for (int32_t k = 0; k < s; ++k)
            buffer[index + k] = scratch[index + s - 1 - k];
        index += s;
    }
    free(scratch);
    return 0;
}

/* CRC-16/ARC, reflected polynomial 0xA001. The table is built when the library is
 * loaded, before any caller can run, so the routines stay re-entrant without a lock. */
static uint32_t CrcTable[256];

__attribute__((constructor)) static void make_crc_table(void)
{
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
        CrcTable[n] = c;
    }
}

int32_t CRCBlock(const unsigned char *data, int32_t length)
{
    /* Starts at 0 with no final inversion, so leading zero bytes do not change the result. The
       ASCII digits 123456789 give 0xBB3D. */
    uint32_t crc = 0;
    for (int32_t i = 0; i < length; ++i)
        crc = CrcTable[(data[i] ^ crc) & 255] ^ (crc >> 8);
    return (int32_t)(crc & 0xFFFFu);
}

/* Six-bit values 1..63 become characters 33..95; 0 becomes a backquote, as 0 + 32 would be a
   space. */
static char armour_char(unsigned v) { return v == 0 ? '`' : (char)(v + 32); }

/* Reads exactly three bytes and writes four characters without a terminating zero, so the caller
   pads a short last group. "Cat" splits into 16, 54, 5, 52 and gives 0V%T. */
int32_t Binary3toASCII4(const unsigned char *in3, char *out4)
{
    unsigned a = in3[0], b = in3[1], c = in3[2];
    out4[0] = armour_char(a >> 2);
    out4[1] = armour_char(((a & 3) << 4) | (b >> 4));
    out4[2] = armour_char(((b & 15) << 2) | (c >> 6));
    out4[3] = armour_char(c & 63);
    return 0;
}

int32_t ASCII4toBinary3(const char *in4, unsigned char *out3)
{
    unsigned d[4];
    /* Adding 32 equals subtracting it modulo 64, so both the backquote (96) and a space (32)
       decode to 0. Other characters are not rejected, just cut to six bits. */
    for (int k = 0; k < 4; ++k)
        d[k] = ((unsigned)(unsigned char)in4[k] + 32) & 63;
    out3[0] = (unsigned char)(((d[0] << 2) | (d[1] >> 4)) & 255);
    out3[1] = (unsigned char)(((d[1] << 4) | (d[2] >> 2)) & 255);
    out3[2] = (unsigned char)(((d[2] << 6) | d[3]) & 255);
    return 0;
}

int32_t GetVersionBLKCODE(void) { return 300; }

int32_t WEP(int32_t ignored)
{
    (void)ignored;
    return 1;
}
