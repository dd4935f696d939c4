#include "platform/flash/parse_internal.h"

#include "platform/flash/limits.h"

namespace swf::detail {
namespace {

// ActionPush: strings, and constant-pool entries by index, go on the stack;
// any other value goes on as an empty string.
void readPush(BitReader& body, const std::vector<std::string>& pool,
              std::vector<std::string>& stack) {
    while (body.remaining() > 0) {
        uint8_t type = body.u8();
        std::string v;
        if (type == 0) {
            v = body.str();
        } else if (type == 8 || type == 9) {
            uint32_t i = type == 8 ? body.u8() : body.u16();
            if (i < pool.size())
                v = pool[i];
        } else {
            static const int kSizes[] = {0, 4, 0, 0, 1, 1, 8, 4};
            if (type >= 8)
                break;
            body.skip(kSizes[type]);
        }
        if (body.ok() && stack.size() < 64)
            stack.push_back(v);
    }
}

} // namespace

// Only straight-line actions are kept: no branch, loop or call is ever run,
// so a movie's script cannot spin. Push, GetURL2 and the constant pool are
// followed just far enough to see the address of getURL("...") in newer files.
void readActions(BitReader& r, size_t end, Budget& budget, std::vector<Action>& out) {
    std::vector<std::string> pool, stack;
    // A kept action and its strings count against the budget; the first that
    // does not fit ends the list.
    auto keep = [&](Action& a) {
        if (out.size() >= limits::kMaxActionsPerFrame || !budget.takeString(a.url) ||
            !budget.takeString(a.target) || !budget.push(out, std::move(a)))
            r.fail();
    };
    while (r.ok() && r.pos() < end) {
        uint8_t code = r.u8();
        if (code == 0)
            break;
        size_t len = code >= 0x80 ? r.u16() : 0;
        if (!r.ok() || len > end - r.pos())
            break;
        const size_t next = r.pos() + len;
        BitReader body(r.here(), len);
        Action a;
        switch (code) {
        case 0x04:
        case 0x05:
        case 0x06:
        case 0x07: {
            static constexpr Action::Op kPlain[] = {Action::Op::kNextFrame, Action::Op::kPrevFrame,
                                                    Action::Op::kPlay, Action::Op::kStop};
            a.op = kPlain[code - 0x04];
            keep(a);
            break;
        }
        case 0x81:
            a.op = Action::Op::kGotoFrame;
            a.frame = body.u16();
            keep(a);
            break;
        case 0x8c:
            a.op = Action::Op::kGotoLabel;
            a.url = body.str();
            keep(a);
            break;
        case 0x83:
            a.op = Action::Op::kGetUrl;
            a.url = body.str();
            a.target = body.str();
            keep(a);
            break;
        case 0x88: {
            pool.clear();
            uint32_t n = body.u16();
            for (uint32_t i = 0; i < n && body.ok(); ++i)
                pool.push_back(body.str());
            break;
        }
        case 0x96:
            readPush(body, pool, stack);
            break;
        case 0x17: // pop
            if (!stack.empty())
                stack.pop_back();
            break;
        case 0x9a:
            if (stack.size() >= 2) {
                a.op = Action::Op::kGetUrl;
                a.target = stack.back();
                stack.pop_back();
                a.url = stack.back();
                stack.pop_back();
                keep(a);
            }
            break;
        default:
            // Anything else leaves the stack in a state we do not follow.
            if (code != 0x00)
                stack.clear();
            break;
        }
        if (r.ok())
            r.skip(next - r.pos());
    }
}

} // namespace swf::detail
