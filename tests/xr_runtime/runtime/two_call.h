// The API's two-call idiom for arrays and strings: a capacity of 0 asks only
// for the count; a capacity below it is XR_ERROR_SIZE_INSUFFICIENT, with the
// count still reported; otherwise the items are filled. A string's count
// includes its terminating null.
#pragma once

#include <openxr/openxr.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace xr_runtime {

// `fill(item, index)` returns XR_SUCCESS or the error that ends the call
// (an item of the wrong structure type).
template <class T, class Fill>
XrResult FillArray(uint32_t capacity, uint32_t* countOutput, T* items, uint32_t count, Fill fill) {
    if (countOutput == nullptr || (capacity > 0 && items == nullptr)) return XR_ERROR_VALIDATION_FAILURE;
    *countOutput = count;
    if (capacity == 0) return XR_SUCCESS;
    if (capacity < count) return XR_ERROR_SIZE_INSUFFICIENT;
    for (uint32_t i = 0; i < count; ++i) {
        if (const XrResult result = fill(items[i], i); result != XR_SUCCESS) return result;
    }
    return XR_SUCCESS;
}

inline XrResult FillString(uint32_t capacity, uint32_t* countOutput, char* buffer, std::string_view text) {
    const auto count = static_cast<uint32_t>(text.size() + 1);
    return FillArray(capacity, countOutput, buffer, count, [&](char& c, uint32_t i) {
        c = i < text.size() ? text[i] : '\0';
        return XR_SUCCESS;
    });
}

// Copies `text` into a fixed-size array of the API, always terminated.
template <size_t N>
void CopyName(char (&to)[N], std::string_view text) {
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

}  // namespace xr_runtime
