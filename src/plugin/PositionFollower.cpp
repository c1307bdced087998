// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/PositionFollower.h"

#include "plugin/DawInfo.h"

#include <cmath>

namespace
{
bool isUsable (const juce::Optional<double>& value) noexcept
{
    return value.hasValue() && std::isfinite (*value);
}
} // namespace

// Requires last to hold a report, which follow always completes with a tempo and quarter notes
// before calling this; for example 8 quarter notes, then 24000 samples at 48000 Hz and 120 bpm,
// gives 8 + 0.5 * 120 / 60 = 9.
double PositionFollower::quarterNotesNow (double sampleRate) const noexcept
{
    // From the report each time, so that no rounding adds up over a long song.
    return *last->getPpqPosition() + static_cast<double> (samplesPlayed) / sampleRate * *last->getBpm() / 60.0;
}

// Nothing when the last report carried no sample time, so follow then leaves the position's times
// as that report had them.
juce::Optional<int64_t> PositionFollower::sampleNow() const noexcept
{
    if (const auto time = last->getTimeInSamples())
        return *time + samplesPlayed;

    return {};
}

double PositionFollower::quarterNotesOf (const PositionInfo& report, double tempo, double sampleRate) const noexcept
{
    const auto time = report.getTimeInSamples();

    // Without a time there is nothing to work from: the followed position is kept, or the song
    // start before any report.
    if (! time.hasValue())
        return last.hasValue() ? quarterNotesNow (sampleRate) : 0.0;

    // Exact where one tempo has held since the timeline's start.
    const auto fromTime = static_cast<double> (*time) / sampleRate * tempo / 60.0;
    const auto bar = report.getBarCount();
    const auto signature = report.getTimeSignature();

    // A missing bar or signature, or one with a part of zero or less, leaves the estimate from
    // time alone.
    if (! bar.hasValue() || ! signature.hasValue() || signature->numerator <= 0 || signature->denominator <= 0)
        return fromTime;

    // Elsewhere it may stray; the host's bar is right, so the estimate stays in it.
    const auto quarterNotesPerBar = signature->numerator * 4.0 / signature->denominator;
    // In 6/8, for example, a bar holds 6 * 4 / 8 = 3 quarter notes, so bar 2 starts at 6.
    const auto barStart = static_cast<double> (*bar) * quarterNotesPerBar;
    // An estimate outside the named bar falls back to that bar's first beat.
    return fromTime >= barStart && fromTime < barStart + quarterNotesPerBar ? fromTime : barStart;
}

juce::Optional<PositionFollower::PositionInfo> PositionFollower::follow (const juce::Optional<PositionInfo>& report,
                                                                         int numSamples, double sampleRate) noexcept
{
    // With no usable rate nothing can be advanced, so the report goes back as it came and nothing
    // followed changes.
    if (! (sampleRate > 0.0 && std::isfinite (sampleRate)))
        return report;

    if (report.hasValue())
    {
        const auto tempo = report->getBpm();
        // The tempo falls back from the report's own, if finite and above zero, to the last tempo
        // kept, then to the default.
        const auto bpm = isUsable (tempo) && *tempo > 0.0 ? *tempo : last.hasValue() ? *last->getBpm() : DawInfo::defaultBpm;
        const auto time = report->getTimeInSamples();
        double quarterNotes = 0.0;

        // Quarter notes are taken as reported, else carried on where the report lands on the
        // sample already being followed, else worked out from its time.
        if (const auto ppq = report->getPpqPosition(); isUsable (ppq))
            quarterNotes = *ppq;
        else if (last.hasValue() && time.hasValue() && sampleNow() == time)
            quarterNotes = quarterNotesNow (sampleRate);
        else
            quarterNotes = quarterNotesOf (*report, bpm, sampleRate);

        // The whole report replaces the last one and the count restarts, so quarterNotesNow reads
        // the report's own position from here on.
        last = *report;
        last->setBpm (bpm);
        last->setPpqPosition (quarterNotes);
        samplesPlayed = 0;
    }
    else if (! last.hasValue())
    {
        return {};
    }

    // A copy, so that the changes below leave the stored report as it is.
    auto position = *last;

    if (! report.hasValue())
    {
        // Where the transport has moved on these no longer hold.
        position.setBarCount ({});
        position.setPpqPositionOfLastBarStart ({});
    }

    // Straight after a report the count is 0, so this repeats the quarter notes just stored.
    position.setPpqPosition (quarterNotesNow (sampleRate));

    if (const auto sample = sampleNow())
    {
        position.setTimeInSamples (*sample);
        position.setTimeInSeconds (static_cast<double> (*sample) / sampleRate);
    }

    // Advanced only after the position is taken, so it stands for the block's start; a stopped
    // transport stays where it is.
    if (last->getIsPlaying() && numSamples > 0)
        samplesPlayed += numSamples;

    return position;
}
