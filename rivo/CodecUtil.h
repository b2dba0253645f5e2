// Small utilities of the codec's tools: C strings, bit tricks, rounding, and arrays
// of arrays.
//
// Strings returned here are allocated with malloc and released with free.
// Depends on the C and C++ standard libraries only.
#pragma once

#include <cstdint>
#include <new>

// A copy of `text` (null for null or when memory runs out).
char* StringDuplicate(const char* text);
// A copy of `text` without the characters of `set` at either end.
char* StringTrimCopy(const char* text, const char* set);
// Removes white space from both ends of `text`, in place; returns `text`.
char* StringTrimInPlace(char* text);
// Compares like strcmp, letters of either case being equal.
int StringCompareNoCase(const char* a, const char* b);
// printf into a new string (null when formatting fails or memory runs out).
char* StringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// 1 when every character of `text` is in `set` (an empty text is), else 0.
int StringAllInSet(const char* text, const char* set);

// The 32 bits of `value` in reverse order (bit 0 becomes bit 31).
uint32_t ReverseBits32(uint32_t value);
// 1 for 1, 2, 4, ...; 0 for 0 and every other value.
int IsPowerOfTwo(uint32_t value);
// floor(log2 value) + 1: the bits needed to write `value`; 0 for 0.
int BitsNeeded(uint32_t value);
// The smallest power of two not below `value` (1 for 0); 0 when it does not fit in
// 32 bits.
uint32_t NextPowerOfTwo(uint32_t value);
// Rounds to the nearest whole number, halves away from zero.
double RoundHalfAwayFromZero(double value);

// rows x columns elements, each `*fill` when fill is given, else value-initialised.
// Null (with nothing left allocated) when a side is below 1 or memory runs out.
template <typename T>
T** AllocArray2D(int rows, int columns, const T* fill = nullptr) {
    if (rows < 1 || columns < 1) {
        return nullptr;
    }
    T** array = new (std::nothrow) T*[rows]();
    if (array == nullptr) {
        return nullptr;
    }
    for (int r = 0; r < rows; ++r) {
        array[r] = new (std::nothrow) T[columns]();
        if (array[r] == nullptr) {
            for (int k = 0; k < r; ++k) {
                delete[] array[k];
            }
            delete[] array;
            return nullptr;
        }
        if (fill != nullptr) {
            for (int c = 0; c < columns; ++c) {
                array[r][c] = *fill;
            }
        }
    }
    return array;
}

template <typename T>
void FreeArray2D(T** array, int rows) {
    if (array == nullptr) {
        return;
    }
    for (int r = 0; r < rows; ++r) {
        delete[] array[r];
    }
    delete[] array;
}

// planes x rows x columns elements, as AllocArray2D.
template <typename T>
T*** AllocArray3D(int planes, int rows, int columns, const T* fill = nullptr) {
    if (planes < 1 || rows < 1 || columns < 1) {
        return nullptr;
    }
    T*** array = new (std::nothrow) T**[planes]();
    if (array == nullptr) {
        return nullptr;
    }
    for (int p = 0; p < planes; ++p) {
        array[p] = AllocArray2D<T>(rows, columns, fill);
        if (array[p] == nullptr) {
            for (int k = 0; k < p; ++k) {
                FreeArray2D(array[k], rows);
            }
            delete[] array;
            return nullptr;
        }
    }
    return array;
}

template <typename T>
void FreeArray3D(T*** array, int planes, int rows) {
    if (array == nullptr) {
        return;
    }
    for (int p = 0; p < planes; ++p) {
        FreeArray2D(array[p], rows);
    }
    delete[] array;
}
