#pragma once
// Makes inputs from a seed corpus: bit flips, random and "interesting" bytes, the target's
// own tokens, cut, repeated and spliced pieces. A fixed seed gives the same inputs on every
// run, so a failure found once is found again.
#include <cstdint>
#include <string>
#include <vector>

class CMutator {
public:
    CMutator(uint64_t seed, std::vector<std::string> seeds, std::vector<std::string> tokens, size_t maxLength);

    // The next input: a seed or an earlier input, changed one to eight times.
    std::string Next();

private:
    uint64_t Random();
    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Random() % n); }
    void MutateOnce(std::string& input);

    uint64_t m_nState;
    std::vector<std::string> m_seeds;
    std::vector<std::string> m_tokens;
    std::vector<std::string> m_recent; // a few of the last inputs, to build on
    size_t m_nMaxLength;
};
