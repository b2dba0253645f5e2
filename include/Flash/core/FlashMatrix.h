// FlashMatrix: the display list's 2x3 affine transform.
//
// Six floats row by row: x' = m[0]·x + m[1]·y + m[2], y' = m[3]·x + m[4]·y + m[5].
// Besides the product it splits the linear part into shear, scale x, scale y and
// rotation (decompose) and builds it back from them (compose), which is how display
// objects edit rotation, shear and scale without touching their position.
// The product, the identity test and the transform of a point are inline: every
// drawn child takes them.
// Plain value; depends on nothing.
#pragma once

struct FlashMatrix {
    float m[6];

    // The identity.
    FlashMatrix() : m{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f} {}
    FlashMatrix(float m0, float m1, float m2, float m3, float m4, float m5)
        : m{m0, m1, m2, m3, m4, m5} {}

    // p·q: the transform that applies q first, then p.
    static FlashMatrix multiply(const FlashMatrix& p, const FlashMatrix& q) {
        const float* a = p.m;
        const float* b = q.m;
        return FlashMatrix(a[0] * b[0] + a[1] * b[3], a[0] * b[1] + a[1] * b[4],
                           a[0] * b[2] + a[1] * b[5] + a[2], a[3] * b[0] + a[4] * b[3],
                           a[3] * b[1] + a[4] * b[4], a[3] * b[2] + a[4] * b[5] + a[5]);
    }

    // Exactly the identity (no tolerance).
    bool isIdentity() const {
        return m[0] == 1.0f && m[4] == 1.0f && m[1] == 0.0f && m[2] == 0.0f && m[3] == 0.0f &&
               m[5] == 0.0f;
    }

    // The linear part as shear, scale x, scale y and rotation. A mirrored matrix
    // (negative determinant) gives a negative scale y. A zero first column takes
    // rotation 0, and a zero scale y takes shear 0, so the results stay finite.
    void decompose(float& shear, float& scaleX, float& scaleY, float& rotation) const;
    // Rebuilds m[0], m[1], m[3], m[4] from the four values; the translation stays.
    void compose(float shear, float scaleX, float scaleY, float rotation);

    // (x, y) := this·(x, y).
    void transform(float& x, float& y) const {
        const float px = x;
        const float py = y;
        x = m[0] * px + m[1] * py + m[2];
        y = m[3] * px + m[4] * py + m[5];
    }

    bool operator==(const FlashMatrix& o) const;
    bool operator!=(const FlashMatrix& o) const { return !(*this == o); }
};
