// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

/** value, or fallback when value is not a finite number: what projects, files
    and hosts hand over may hold NaNs and infinities, which must never reach
    the arithmetic of the song or the audio. */
inline double finiteOr (double value, double fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}
