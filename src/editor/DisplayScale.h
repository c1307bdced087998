// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "state/State.h"

/** Every size of the editor is a size of its unscaled layout times the display
    scale, the "scale" setting (1.0 when absent). */
namespace DisplayScale
{
/** The display scale of an instance's editor; paint code may call it, as it takes no lock. */
inline float of (const ::State& state)
{
    return static_cast<float> (state.global->getCachedScale());
}

/** A length of the unscaled layout at scale s, truncated to whole pixels. */
inline int pixels (double length, double s) noexcept
{
    return static_cast<int> (length * s);
}
} // namespace DisplayScale
