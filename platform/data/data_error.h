#pragma once

#include <stdexcept>

namespace platform {

// Bad data: the message names the resource and the position (line and column,
// or the key path) of the fault.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform
