#pragma once

#include <gtest/gtest.h>
#include <string_view>

namespace veltrane::testing {

// What a window's model is told of a lookup that finds no control: in a test, a failure.
inline void failOnMissingControl(std::string_view identifier) {
    ADD_FAILURE() << "no settings control of the row's kind under " << identifier;
}

} // namespace veltrane::testing
