#include "plugin/PositionFollower.h"

#include <cmath>

namespace
{
bool isUsable (const juce::Optional<double>& value) noexcept
{
    return value.hasValue() && std::isfinite (*value);
}
} // namespace

double PositionFollower::quarterNotesNow (double sampleRate) const noexcept
{
    // From the anchor each time, so that no rounding adds up over a long song.
    return anchorQuarterNotes + static_cast<double> (samplesSinceAnchor) / sampleRate * bpm / 60.0;
}

double PositionFollower::quarterNotesOf (const PositionInfo& report, double tempo, double sampleRate) const noexcept
{
    const auto time = report.getTimeInSamples();

    if (! time.hasValue())
        return known ? quarterNotesNow (sampleRate) : 0.0;

    // Exact where one tempo has held since the timeline's start.
    const auto fromTime = static_cast<double> (*time) / sampleRate * tempo / 60.0;
    const auto bar = report.getBarCount();
    const auto signature = report.getTimeSignature();

    if (! bar.hasValue() || ! signature.hasValue() || signature->numerator <= 0 || signature->denominator <= 0)
        return fromTime;

    // Elsewhere it may stray; the host's bar is right, so the estimate stays in it.
    const auto quarterNotesPerBar = signature->numerator * 4.0 / signature->denominator;
    const auto barStart = static_cast<double> (*bar) * quarterNotesPerBar;
    return fromTime >= barStart && fromTime < barStart + quarterNotesPerBar ? fromTime : barStart;
}

juce::Optional<PositionFollower::PositionInfo> PositionFollower::follow (const juce::Optional<PositionInfo>& report,
                                                                         int numSamples, double sampleRate) noexcept
{
    if (! (sampleRate > 0.0 && std::isfinite (sampleRate)))
        return report;

    if (report.hasValue())
    {
        const auto tempo = report->getBpm();
        const auto newBpm = isUsable (tempo) && *tempo > 0.0 ? *tempo : bpm;
        const auto time = report->getTimeInSamples();
        double quarterNotes = 0.0;

        if (const auto ppq = report->getPpqPosition(); isUsable (ppq))
            quarterNotes = *ppq;
        else if (known && time.hasValue() && nextSample.hasValue() && *time == *nextSample)
            quarterNotes = quarterNotesNow (sampleRate);
        else
            quarterNotes = quarterNotesOf (*report, newBpm, sampleRate);

        known = true;
        last = *report;
        bpm = newBpm;
        playing = report->getIsPlaying();
        anchorQuarterNotes = quarterNotes;
        samplesSinceAnchor = 0;
        nextSample = time;
    }
    else if (! known)
    {
        return {};
    }

    auto position = last;

    if (! report.hasValue())
    {
        // Where the transport has moved on these no longer hold.
        position.setBarCount ({});
        position.setPpqPositionOfLastBarStart ({});
    }

    position.setPpqPosition (quarterNotesNow (sampleRate));
    position.setBpm (bpm);
    position.setIsPlaying (playing);

    if (nextSample.hasValue())
    {
        position.setTimeInSamples (*nextSample);
        position.setTimeInSeconds (static_cast<double> (*nextSample) / sampleRate);
    }

    if (playing && numSamples > 0)
    {
        samplesSinceAnchor += numSamples;

        if (nextSample.hasValue())
            nextSample = *nextSample + numSamples;
    }

    return position;
}
