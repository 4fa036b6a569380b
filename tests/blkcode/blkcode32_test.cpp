// blkcode32 called through the shared library's C interface.
#include "blkcode/blkcode32.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> bytes(const std::string &s) { return {s.begin(), s.end()}; }

// A one-character key whose block size ((1 + code) mod 16 + 2) is the one wanted.
std::string keyForBlockSize(int size)
{
    // The codes '!' to '~' run through all sixteen remainders, so each size from 2 to 17 finds a
    // key and another size falls through to the empty string. Size 3 needs a code divisible by 16
    // and stops at '0': (1 + 48) % 16 + 2 = 3.
    for (char c = '!'; c <= '~'; ++c) {
        std::string k(1, c);
        if (((1 + static_cast<unsigned char>(c)) % 16) + 2 == size)
            return k;
    }
    return {};
}

TEST(Blkcode32, CrcOfCheckStringAndOfNothing)
{
    const char *digits = "123456789";
    // 0xBB3D is the well-known check value of CRC-16/ARC for these nine digits; that variant
    // starts from 0, hence 0 for a length of 0.
    EXPECT_EQ(CRCBlock(reinterpret_cast<const unsigned char *>(digits), 9), 0xBB3D);
    EXPECT_EQ(CRCBlock(reinterpret_cast<const unsigned char *>(digits), 0), 0);
}

TEST(Blkcode32, TranspositionReversesBlocksOfThree)
{
    auto buf = bytes("ABCDEFG");
    const std::string key = keyForBlockSize(3);
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(EncryptTranspositionBlock(buf.data(), 7, key.c_str()), 0);
    // Seven bytes make two full blocks, ABC and DEF, each turned round; the last block holds just
    // G and stays.
    EXPECT_EQ(std::string(buf.begin(), buf.end()), "CBAFEDG");
    // An empty key gives blocks of two; a length of 0 changes nothing.
    auto two = bytes("ABCDE");
    EncryptTranspositionBlock(two.data(), 5, "");
    EXPECT_EQ(std::string(two.begin(), two.end()), "BADCE");
    EXPECT_EQ(EncryptTranspositionBlock(two.data(), 0, "k"), 0);
}

TEST(Blkcode32, XorWithOneCharacterKey)
{
    auto buf = bytes("abc");
    EncryptXORBlock(buf.data(), 3, "\x01");
    // 0x61, 0x62 and 0x63 with the lowest bit flipped are 0x60, 0x63 and 0x62.
    EXPECT_EQ(std::string(buf.begin(), buf.end()), "`cb");
}

TEST(Blkcode32, ArmourEdgeCases)
{
    const unsigned char zeros[3] = {0, 0, 0};
    char out[5] = {};
    Binary3toASCII4(zeros, out);
    EXPECT_STREQ(out, "````");

    struct Case {
        const char *in;
        unsigned char expect[3];
    };
    // A space and a backquote both decode to 0. '!' is 33 - 32 = 1, and four groups of 000001
    // joined make 00000100 00010000 01000001.
    const Case cases[] = {
        {"````", {0, 0, 0}},
        {"    ", {0, 0, 0}},
        {"!!!!", {0x04, 0x10, 0x41}},
    };
    for (const Case &c : cases) {
        // Filled with nines so that a decoder that writes nothing fails on the zero cases.
        unsigned char got[3] = {9, 9, 9};
        ASSERT_EQ(ASCII4toBinary3(c.in, got), 0);
        EXPECT_EQ(0, std::memcmp(got, c.expect, 3)) << c.in;
    }

    // Every 3-byte value survives the round trip; the characters stay within 33..96.
    for (int v = 0; v < (1 << 24); v += 4099) {
        // The step of 4099 takes 4094 samples up to 16777207, which vary the three bytes without
        // running through 2^24 values.
        const unsigned char in[3] = {static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8),
                                     static_cast<unsigned char>(v)};
        char mid[4];
        unsigned char back[3];
        Binary3toASCII4(in, mid);
        for (char ch : mid)
            EXPECT_TRUE(ch >= 33 && ch <= 96) << v;
        ASCII4toBinary3(mid, back);
        EXPECT_EQ(0, std::memcmp(in, back, 3)) << v;
    }
}

TEST(Blkcode32, EveryScramblerIsItsOwnInverse)
{
    using Scrambler = int32_t (*)(unsigned char *, int32_t, const char *);
    const std::pair<const char *, Scrambler> scramblers[] = {
        {"xor", EncryptXORBlock},
        {"substitution", EncryptSubstitutionBlock},
        {"transposition", EncryptTranspositionBlock},
    };
    const char *keys[] = {"K", "Кронавия-ключ", "\x7f\xff", "a much longer key than usual 1234567890"};
    std::mt19937 rng(20261214);
    for (const auto &[name, scramble] : scramblers) {
        for (const char *key : keys) {
            bool changedSomething = false;
            // Lengths go one by one up to 20, which takes in partial last blocks, then in steps of
            // 37 to 982.
            for (int32_t len = 0; len <= 1000; len += (len < 20 ? 1 : 37)) {
                std::vector<unsigned char> original(static_cast<size_t>(len));
                for (auto &b : original)
                    b = static_cast<unsigned char>(rng() % 4 == 0 ? 0 : rng());
                auto buf = original;
                ASSERT_EQ(scramble(buf.data(), len, key), 0);
                changedSomething |= buf != original;
                ASSERT_EQ(scramble(buf.data(), len, key), 0);
                ASSERT_EQ(buf, original) << name << " key " << key << " length " << len;
            }
            // A scrambler that did nothing would pass the round trip too. The flag gathers over
            // the lengths, since length 0 cannot change anything.
            EXPECT_TRUE(changedSomething) << name;
        }
    }
}

TEST(Blkcode32, VersionAndWep)
{
    EXPECT_EQ(GetVersionBLKCODE(), 300);
    EXPECT_EQ(WEP(12345), 1);
}

} // namespace
