/*
 * Composes matrices and colour transforms and applies the latter to colours; in both products the
 * right operand acts first.
 */
#include "platform/flash/movie.h"

#include <algorithm>

namespace swf {

Matrix Matrix::operator*(const Matrix& m) const {
    Matrix r;
    r.a = a * m.a + c * m.b;
    r.b = b * m.a + d * m.b;
    r.c = a * m.c + c * m.d;
    r.d = b * m.c + d * m.d;
    r.tx = a * m.tx + c * m.ty + tx;
    r.ty = b * m.tx + d * m.ty + ty;
    return r;
}

bool ColorTransform::isIdentity() const {
    for (int i = 0; i < 4; ++i)
        if (mul[i] != 256 || add[i] != 0)
            return false;
    return true;
}

Rgba ColorTransform::apply(Rgba c) const {
    uint8_t* ch[4] = {&c.r, &c.g, &c.b, &c.a};
    for (int i = 0; i < 4; ++i)
        *ch[i] = static_cast<uint8_t>(std::clamp(*ch[i] * mul[i] / 256 + add[i], 0, 255));
    return c;
}

ColorTransform ColorTransform::operator*(const ColorTransform& in) const {
    ColorTransform r;
    for (int i = 0; i < 4; ++i) {
        r.mul[i] = static_cast<int16_t>(std::clamp(mul[i] * in.mul[i] / 256, -32768, 32767));
        // The inner offset is scaled too. Nothing is clamped to 0..255 between the steps, so
        // adding 100 and then halving takes 200 to 150, where two apply calls give 127.
        r.add[i] =
            static_cast<int16_t>(std::clamp(in.add[i] * mul[i] / 256 + add[i], -32768, 32767));
    }
    return r;
}

} // namespace swf
