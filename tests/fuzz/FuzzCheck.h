#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// A broken invariant ends the run the way a crash does: libFuzzer keeps the input, and the corpus
// replay fails with the message.
#define FUZZ_CHECK(condition, ...)                                                                           \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "check failed: %s\n", #condition);                                          \
            std::fprintf(stderr, __VA_ARGS__);                                                               \
            std::fputc('\n', stderr);                                                                        \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

// Reads a fuzz input front to back; once it is used up every read gives zeros or empty text, so a
// target never has to check the length itself.
class TFuzzInput {
public:
    TFuzzInput(const uint8_t* data, size_t size) : FData(data), FSize(size) {}

    bool AtEnd() const { return FPos >= FSize; }
    uint8_t Byte() { return AtEnd() ? 0 : FData[FPos++]; }
    // Up to maxLength bytes, the length taken from the input first.
    std::string Bytes(size_t maxLength) {
        const size_t wanted = Byte() % (maxLength + 1);
        const size_t length = std::min(wanted, FSize - std::min(FPos, FSize));
        std::string out(reinterpret_cast<const char*>(FData + FPos), length);
        FPos += length;
        return out;
    }
    std::string Rest() {
        std::string out(reinterpret_cast<const char*>(FData + FPos), FSize - std::min(FPos, FSize));
        FPos = FSize;
        return out;
    }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FPos = 0;
};
