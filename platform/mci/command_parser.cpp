#include "platform/mci/command_parser.h"

#include "platform/mci/mci_errors.h"

#include <cctype>
#include <strings.h>

namespace mci {
namespace {

enum class Arg { None, Number, Word };

struct Keyword {
    const char* phrase; // one or more lower-case words
    Arg arg;
};

struct VerbSpec {
    const char* name;
    Verb verb;
    bool allowsAll;
    std::vector<Keyword> keywords;
};

// Every command the layer takes and the keywords that follow its device name.
const std::vector<VerbSpec>& verbTable() {
    static const std::vector<VerbSpec> kVerbs = {
        {"open", Verb::Open, false, {{"type", Arg::Word}, {"alias", Arg::Word}, {"shareable", Arg::None}}},
        {"close", Verb::Close, true, {}},
        {"play", Verb::Play, false, {{"from", Arg::Number}}},
        {"pause", Verb::Pause, true, {}},
        {"resume", Verb::Resume, true, {}},
        {"stop", Verb::Stop, true, {}},
        {"status",
         Verb::Status,
         false,
         {{"length", Arg::None},
          {"position", Arg::None},
          {"mode", Arg::None},
          {"volume", Arg::None},
          {"speed", Arg::None},
          {"time format", Arg::None},
          {"ready", Arg::None}}},
        {"set",
         Verb::Set,
         false,
         {{"time format", Arg::Word},
          {"speed", Arg::Number},
          {"audio all off", Arg::None},
          {"audio all on", Arg::None}}},
        {"setaudio", Verb::SetAudio, false, {{"volume to", Arg::Number}}},
    };
    return kVerbs;
}

bool sameWord(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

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
const Keyword* matchKeyword(const VerbSpec& spec, const std::vector<std::string>& tokens,
                            size_t at, size_t* wordCount) {
    const Keyword* best = nullptr;
    size_t bestLength = 0;
    for (const Keyword& k : spec.keywords) {
        std::vector<std::string> words = splitPhrase(k.phrase);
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
    if (token.empty() || token.size() > 10)
        return kErrBadInteger;
    uint64_t n = 0;
    for (char c : token) {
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

const Param* Command::find(const char* keyword) const {
    for (const Param& p : params) {
        if (p.keyword == keyword)
            return &p;
    }
    return nullptr;
}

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

    const VerbSpec* spec = nullptr;
    for (const VerbSpec& v : verbTable()) {
        if (sameWord(tokens[0], v.name))
            spec = &v;
    }
    if (!spec)
        return kErrUnrecognizedCommand;
    if (tokens.size() < 2)
        return spec->verb == Verb::Open ? kErrFilenameRequired : kErrMissingDeviceName;

    Command parsed;
    parsed.verb = spec->verb;
    parsed.device = tokens[1];
    if (spec->verb != Verb::Open && sameWord(parsed.device, "all")) {
        if (!spec->allowsAll)
            return kErrCannotUseAll;
        parsed.device = "all";
    }

    for (size_t at = 2; at < tokens.size();) {
        size_t words = 0;
        const Keyword* k = matchKeyword(*spec, tokens, at, &words);
        if (!k)
            return kErrUnrecognizedKeyword;
        at += words;
        Param param;
        param.keyword = k->phrase;
        if (k->arg != Arg::None) {
            if (at >= tokens.size())
                return kErrMissingParameter;
            if (k->arg == Arg::Number) {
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
