#pragma once

#include <stdexcept>

namespace devcore::sharelinks {

// Why one line of a share-link text was not decoded; the line alone fails.
class LinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace devcore::sharelinks
