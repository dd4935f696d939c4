/*
 * Turns a command string into a Command in three steps: tokenize splits it, the first token
 * selects a grammar from the verb table, and the second becomes the device. The remaining tokens
 * are consumed left to right by matchKeyword, each keyword taking a value if its table entry asks
 * for one. The first error ends the parse, and its number is returned. keywordsOf reads the same
 * table, so its answer can't drift from what the parser takes.
 */
#include "platform/mci/command_parser.h"

#include "platform/ascii_case.h"
#include "platform/mci/mci_errors.h"
#include "platform/mci/status_items.h"

#include <cctype>

namespace mci {
namespace {

enum class Arg { kNone, kNumber, kWord };

struct Keyword {
    const char* phrase; // one or more lower-case words
    Arg arg;
};

struct VerbGrammar {
    const char* name;
    Verb verb;
    bool allowsAll;
    std::vector<Keyword> keywords;
};

// Keyword keeps only the pointer, so the status items' text must live as long as the static verb
// table.
std::vector<Keyword> statusKeywords() {
    std::vector<Keyword> keywords;
    for (const StatusItem& item : statusItems())
        keywords.push_back({item.keyword, Arg::kNone});
    return keywords;
}

// Every command the layer takes and the keywords that follow its device name.
const std::vector<VerbGrammar>& verbTable() {
    // Built on the first call and never changed afterwards, so pointers to its grammars and
    // keywords stay valid for callers.
    static const std::vector<VerbGrammar> kVerbs = {
        {"open",
         Verb::kOpen,
         false,
         {{"type", Arg::kWord}, {"alias", Arg::kWord}, {"shareable", Arg::kNone}}},
        {"close", Verb::kClose, true, {}},
        {"play", Verb::kPlay, false, {{"from", Arg::kNumber}}},
        {"pause", Verb::kPause, true, {}},
        {"resume", Verb::kResume, true, {}},
        {"stop", Verb::kStop, true, {}},
        {"status", Verb::kStatus, false, statusKeywords()},
        {"set",
         Verb::kSet,
         false,
         {{"time format", Arg::kWord},
          {"speed", Arg::kNumber},
          {"audio all off", Arg::kNone},
          {"audio all on", Arg::kNone}}},
        {"setaudio", Verb::kSetAudio, false, {{"volume to", Arg::kNumber}}},
    };
    return kVerbs;
}

bool sameWord(const std::string& a, const std::string& b) {
    return ascii::equalsIgnoringCase(a, b);
}

// The terminating zero is handled like a blank, which flushes the last word: "time format" gives
// "time" and "format". Repeated blanks add no empty words.
std::vector<std::string> splitPhrase(const char* phrase) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = phrase;; ++p) {
        if (*p == ' ' || *p == '\0') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            if (*p == '\0')
                break;
        } else {
            word += *p;
        }
    }
    return words;
}

// The longest keyword of the table that starts at tokens[at]; nullptr if none.
const Keyword* matchKeyword(const VerbGrammar& grammar, const std::vector<std::string>& tokens,
                            size_t at, size_t* wordCount) {
    const Keyword* best = nullptr;
    size_t bestLength = 0;
    for (const Keyword& k : grammar.keywords) {
        std::vector<std::string> words = splitPhrase(k.phrase);
        // Skips phrases that can't beat the best so far or would run past the last token. Since
        // bestLength starts at 0, a match has at least one word, which guarantees that
        // parseCommand's loop moves forward.
        if (words.size() <= bestLength || at + words.size() > tokens.size())
            continue;
        bool all = true;
        for (size_t i = 0; i < words.size() && all; ++i)
            all = sameWord(tokens[at + i], words[i]);
        if (all) {
            best = &k;
            bestLength = words.size();
        }
    }
    *wordCount = bestLength;
    return best;
}

uint32_t parseNumber(const std::string& token, uint32_t* value) {
    // UINT32_MAX has ten digits, so longer tokens are refused, even ones padded with zeros. Ten
    // digits fit easily in 64 bits, so 9999999999 is summed without overflow and then fails the
    // range check below.
    if (token.empty() || token.size() > 10)
        return kErrBadInteger;
    uint64_t n = 0;
    for (char c : token) {
        // Signs and decimal points fail here too. The cast matters because isdigit is undefined
        // for negative char values.
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return kErrBadInteger;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    if (n > UINT32_MAX)
        return kErrBadInteger;
    *value = static_cast<uint32_t>(n);
    return kOk;
}

} // namespace

// Compares exactly, case included, which works because parseCommand stores the table's spelling.
// If a keyword was given twice, the first one wins. The pointer leads into params and lasts only
// until that vector changes.
const Param* Command::find(const char* keyword) const {
    for (const Param& p : params) {
        if (p.keyword == keyword)
            return &p;
    }
    return nullptr;
}

std::vector<std::string> keywordsOf(Verb verb) {
    std::vector<std::string> phrases;
    for (const VerbGrammar& grammar : verbTable()) {
        if (grammar.verb != verb)
            continue;
        for (const Keyword& k : grammar.keywords)
            phrases.emplace_back(k.phrase);
    }
    return phrases;
}

// A quote opens a quoted token only at the token's start: ab"c d" splits into ab"c and d". An
// empty pair of quotes yields an empty token. On an error the list keeps the tokens found before
// it.
uint32_t tokenize(const std::string& text, std::vector<std::string>* tokens) {
    tokens->clear();
    size_t i = 0;
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < text.size()) {
        if (isBlank(text[i])) {
            ++i;
            continue;
        }
        std::string token;
        if (text[i] == '"') {
            // Inside quotes, "" stands for one quote character.
            size_t at = i + 1;
            for (;; ++at) {
                if (at >= text.size())
                    return kErrNoClosingQuote;
                if (text[at] != '"') {
                    token += text[at];
                } else if (at + 1 < text.size() && text[at + 1] == '"') {
                    token += '"';
                    ++at;
                } else {
                    break;
                }
            }
            i = at + 1;
        } else {
            size_t end = i;
            while (end < text.size() && !isBlank(text[end]))
                ++end;
            token = text.substr(i, end - i);
            i = end;
        }
        tokens->push_back(token);
    }
    return kOk;
}

uint32_t parseCommand(const std::string& text, Command* command) {
    std::vector<std::string> tokens;
    if (uint32_t err = tokenize(text, &tokens))
        return err;
    if (tokens.empty())
        return kErrMissingCommandString;

    const VerbGrammar* grammar = nullptr;
    for (const VerbGrammar& v : verbTable()) {
        if (sameWord(tokens[0], v.name))
            grammar = &v;
    }
    if (!grammar)
        return kErrUnrecognizedCommand;
    // A verb on its own: open lacks its file, the others their device.
    if (tokens.size() < 2)
        return grammar->verb == Verb::kOpen ? kErrFilenameRequired : kErrMissingDeviceName;

    // Filled in locally, so the caller's Command is untouched when a later token fails.
    Command parsed;
    parsed.verb = grammar->verb;
    parsed.device = tokens[1];
    // For open, "all" is an ordinary file name. Elsewhere any casing is stored as lower-case
    // "all", so later code can compare it exactly.
    if (grammar->verb != Verb::kOpen && sameWord(parsed.device, "all")) {
        if (!grammar->allowsAll)
            return kErrCannotUseAll;
        parsed.device = "all";
    }

    // For play song from 5000, the match at index 2 moves to 3, the number is read there, and
    // index 4 ends the loop.
    for (size_t at = 2; at < tokens.size();) {
        size_t words = 0;
        const Keyword* k = matchKeyword(*grammar, tokens, at, &words);
        if (!k)
            return kErrUnrecognizedKeyword;
        at += words;
        Param param;
        param.keyword = k->phrase;
        // The next token is taken as the value even if it spells a keyword: after alias, the word
        // type is the alias.
        if (k->arg != Arg::kNone) {
            if (at >= tokens.size())
                return kErrMissingParameter;
            if (k->arg == Arg::kNumber) {
                if (uint32_t err = parseNumber(tokens[at], &param.number))
                    return err;
            } else {
                param.word = tokens[at];
            }
            ++at;
        }
        parsed.params.push_back(param);
    }
    *command = parsed;
    return kOk;
}

} // namespace mci
