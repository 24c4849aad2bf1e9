/*
 * Produces a repeatable stream of test inputs by altering seeds and its own earlier results. Next
 * picks a starting text, passes it through MutateOnce one to eight times, cuts it to the maximum
 * length and keeps a copy for later picks. All choices come from the single generator state behind
 * Random, so adding, removing or reordering a draw changes every input that follows for a given
 * seed.
 */
#include "CMutator.h"
#include <algorithm>

namespace {

const char* const kInteresting[] = {"\0", "\xFF", "\x7F", "\x80", "-1", "0", "2147483647", "-2147483648",
                                    "4294967296", "9223372036854775807", "1e309", "-0", "\xEF\xBB\xBF",
                                    "\xF0\x9F\x98\x80", "\xED\xA0\x80", "\xC0\xAF", "%STORE%", "\\\\?\\", "..\\", "CON"};

} // namespace

// A zero state would stay zero through every shift and xor, so seed 0 becomes 1.
CMutator::CMutator(uint64_t seed, std::vector<std::string> seeds, std::vector<std::string> tokens, size_t maxLength)
    : m_nState(seed ? seed : 1), m_seeds(std::move(seeds)), m_tokens(std::move(tokens)), m_nMaxLength(maxLength)
{
    // Next and MutateOnce index m_seeds without a test, so it must hold at least one entry, if
    // only an empty one.
    if (m_seeds.empty()) m_seeds.emplace_back();
}

uint64_t CMutator::Random()
{
    // xorshift64*: small, fast and the same everywhere.
    m_nState ^= m_nState >> 12;
    m_nState ^= m_nState << 25;
    m_nState ^= m_nState >> 27;
    return m_nState * 2685821657736338717ull;
}

std::string CMutator::Next()
{
    const bool fromRecent = !m_recent.empty() && Below(4) == 0;
    std::string input = fromRecent ? m_recent[Below(m_recent.size())] : m_seeds[Below(m_seeds.size())];
    const size_t count = 1 + Below(8);
    for (size_t i = 0; i < count; ++i) MutateOnce(input);
    if (input.size() > m_nMaxLength) input.resize(m_nMaxLength);
    // After 64 entries a random one is overwritten, which keeps memory bounded while older results
    // can survive.
    if (m_recent.size() < 64) m_recent.push_back(input);
    else m_recent[Below(m_recent.size())] = input;
    return input;
}

void CMutator::MutateOnce(std::string& s)
{
    // Runs from 0 to the size inclusive, so an insertion can also append. Cases that need an
    // existing byte reduce it modulo the size, hence their tests for an empty text.
    const size_t at = Below(s.size() + 1);
    switch (Below(10)) {
    case 0: // flip a bit
        if (!s.empty()) s[at % s.size()] ^= static_cast<char>(1u << Below(8));
        break;
    case 1: // a random byte
        if (!s.empty()) s[at % s.size()] = static_cast<char>(Random());
        break;
    case 2: { // an interesting value
        const char* v = kInteresting[Below(std::size(kInteresting))];
        // The length of "\0" measures as 0; the minimum of 1 makes it insert one null byte.
        s.insert(at, v, std::max<size_t>(1, std::char_traits<char>::length(v)));
        break;
    }
    case 3:
    case 4: // a token of the format
        if (!m_tokens.empty()) s.insert(at, m_tokens[Below(m_tokens.size())]);
        break;
    case 5: // cut a piece
        // With 10 bytes and a start of 7, three remain, so one to three are erased; a cut never
        // exceeds 64.
        if (!s.empty()) s.erase(at % s.size(), 1 + Below(std::min<size_t>(s.size() - at % s.size(), 64)));
        break;
    case 6: { // repeat a piece, sometimes many times (deep nesting, long runs)
        if (s.empty()) break;
        const size_t from = at % s.size();
        const std::string piece = s.substr(from, 1 + Below(std::min<size_t>(s.size() - from, 32)));
        // One time in eight this gives 100 to 2099 copies, otherwise 1 to 4. The loop below also
        // stops once the run reaches the maximum length.
        const size_t times = Below(8) == 0 ? 100 + Below(2000) : 1 + Below(4);
        std::string repeated;
        for (size_t i = 0; i < times && repeated.size() < m_nMaxLength; ++i) repeated += piece;
        s.insert(from, repeated);
        break;
    }
    case 7: { // a piece of another seed
        const std::string& other = m_seeds[Below(m_seeds.size())];
        if (other.empty()) break;
        const size_t from = Below(other.size());
        s.insert(at, other.substr(from, 1 + Below(std::min<size_t>(other.size() - from, 256))));
        break;
    }
    case 8: // truncate
        s.resize(at);
        break;
    default: { // change a digit or a quote, where the structure lives
        // Up to 16 random positions are tried and the first suitable character is replaced,
        // possibly by itself; without a hit the text stays as it is.
        for (size_t tries = 0; tries < 16 && !s.empty(); ++tries) {
            char& c = s[Below(s.size())];
            if (c >= '0' && c <= '9') { c = static_cast<char>('0' + Below(10)); break; }
            if (c == '"' || c == '<' || c == '>' || c == '{' || c == '}') { c = "\"<>{}[]"[Below(7)]; break; }
        }
        break;
    }
    }
}
