// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** A var as text for a test's trace. The framework's own text form of a
    double that is not a number converts it to an integer first, which is
    undefined behaviour, so doubles are written here. */
inline std::string describe (const juce::var& value)
{
    return value.isDouble() ? std::to_string (static_cast<double> (value)) : value.toString().toStdString();
}
