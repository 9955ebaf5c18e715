#pragma once

#include "core/Object.h"

#include <string>

namespace corvane {

// Base of the file loaders: knows which file-name extensions its format
// uses ("png:PNG"), compared exactly, case and all.
class Loader : public Object {
public:
    explicit Loader(std::string extensions) : extensions_(std::move(extensions)) {}

    // Whether the text after the last "." of the file name is one of the
    // extensions; a name without a "." is accepted by no loader.
    bool accepts(const std::string& fileName) const;

    const std::string& extensions() const { return extensions_; }

private:
    std::string extensions_;
};

} // namespace corvane
