// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/PluginProcessor.h"

#include "plugin/GainKernels.h"

#include <cmath>
#include <limits>

const juce::String VelarinAudioProcessor::productName ("Velarin");
const juce::String VelarinAudioProcessor::programName ("Default");

namespace
{
constexpr double songEndMargin = 0.000001; // the song's last position lies just before its end
} // namespace

VelarinAudioProcessor::VelarinAudioProcessor (EditorFactory factory)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      editorFactory (std::move (factory))
{
}

VelarinAudioProcessor::~VelarinAudioProcessor()
{
    cancelPendingUpdate();
}

const juce::String VelarinAudioProcessor::getName() const { return productName; }
bool VelarinAudioProcessor::acceptsMidi() const           { return false; }
bool VelarinAudioProcessor::producesMidi() const          { return true; }
bool VelarinAudioProcessor::isMidiEffect() const          { return false; }
double VelarinAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool VelarinAudioProcessor::hasEditor() const             { return editorFactory != nullptr; }

juce::AudioProcessorEditor* VelarinAudioProcessor::createEditor()
{
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

// One program. It carries a name because hosts and the VST3 conformance
// checks treat a nameless program list as broken.
int VelarinAudioProcessor::getNumPrograms()                            { return 1; }
int VelarinAudioProcessor::getCurrentProgram()                         { return 0; }
void VelarinAudioProcessor::setCurrentProgram (int)                    {}
const juce::String VelarinAudioProcessor::getProgramName (int)         { return programName; }
void VelarinAudioProcessor::changeProgramName (int, const juce::String&) {}

bool VelarinAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

bool VelarinAudioProcessor::canApplyBusesLayout (const BusesLayout& layouts) const
{
    // Ardour reads the channel counts of the buses once, when it creates the plug-in, and
    // passes buffers of that size whatever arrangement it asks for later. On a mono track
    // with strict I/O it asks for stereo in, mono out; the framework's VST3 wrapper meets
    // that refusal by switching to mono, then silences every block whose buffers do not
    // match the new layout. So in Ardour the buses keep the layout Ardour has read.
    if (wrapperType == wrapperType_VST3 && juce::PluginHostType().isArdour())
        return false;

    return isBusesLayoutSupported (layouts);
}

//==============================================================================
juce::Optional<double> VelarinAudioProcessor::tempoOf (const juce::AudioPlayHead::PositionInfo& position) noexcept
{
    if (const auto bpm = position.getBpm(); bpm.hasValue() && std::isfinite (*bpm))
        return juce::jlimit (DawInfo::minBpm, DawInfo::maxBpm, *bpm);

    return {};
}

double VelarinAudioProcessor::readHostTempo() const
{
    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
            if (const auto bpm = tempoOf (*position))
                return *bpm;

    return DawInfo::defaultBpm;
}

bool VelarinAudioProcessor::isUsableRate (double sampleRate) noexcept
{
    return sampleRate > 0.0 && std::isfinite (sampleRate);
}

int VelarinAudioProcessor::rampLengthInSamples (double smoothing, double sampleRate) noexcept
{
    const auto length = std::floor (smoothing * sampleRate);
    return length > 0.0 ? static_cast<int> (juce::jmin (length, static_cast<double> (std::numeric_limits<int>::max()))) : 0;
}

void VelarinAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // A rate no host should announce leaves the last usable one in place.
    if (! isUsableRate (sampleRate))
        sampleRate = dawInfo.sampleRate;

    const auto release = static_cast<float> (std::exp (-1.0 / (0.5 * sampleRate)));
    const auto attack = static_cast<float> (std::exp (-1.0 / (0.05 * sampleRate)));

    {
        // A host that prepares while another of its threads still processes
        // finds the block held at its last gain, not the ramp or the meters
        // half rebuilt.
        const SpinLock::ScopedLockType sl (state.processingLock);

        rampLength = rampLengthInSamples (state.local.smooth.load(), sampleRate);
        rampSmoothing = -1.0;
        gainRamp.reset (rampLength);
        gainRamp.setCurrentAndTargetValue (1.0f);
        rampReady = getTotalNumOutputChannels() > 0;

        meterRelease = release;
        meterAttack = attack;
        meterPowersBlockSize = -1;
        hostBars.reset();
    }

    dawInfo.sampleRate = sampleRate;

    const auto bpm = readHostTempo();

    dawInfo.isPlaying = false;
    dawInfo.position = 0.0;
    dawInfo.bpm = bpm;
    dawInfo.meter = Meter {};
    dawInfo.sampleRate = sampleRate;
}

void VelarinAudioProcessor::releaseResources() {}

void VelarinAudioProcessor::retimeRamp (int length) noexcept
{
    if (length == rampLength)
        return;

    rampLength = length;

    // A plain reset jumps to the target: a click, were the ramp under way.
    const auto current = gainRamp.getCurrentValue();
    const auto target = gainRamp.getTargetValue();
    gainRamp.reset (length);
    gainRamp.setCurrentAndTargetValue (current);
    gainRamp.setTargetValue (target);
}

//==============================================================================
VelarinAudioProcessor::Transport VelarinAudioProcessor::readTransport (double posOffset, bool followMeter, int numSamples, double sampleRate)
{
    Transport transport { dawInfo.isPlaying, dawInfo.bpm, dawInfo.position, followMeter ? dawInfo.meter.load() : Meter {} };

    if (auto* hostPlayHead = getPlayHead())
    {
        auto position = hostPlayHead->getPosition();

        if (wrapperType == wrapperType_LV2)
            position = positionFollower.follow (position, numSamples, sampleRate);

        if (position.hasValue())
        {
            if (const auto bpm = tempoOf (*position))
                transport.bpm = *bpm;

            // Off, or where the host tells no meter: quarter notes in bars of
            // the meter held (four quarter notes when off).
            if (const auto bars = followMeter ? hostBars.follow (*position) : std::nullopt)
            {
                transport.position = bars->bars - posOffset;
                transport.meter = bars->meter;
            }
            else if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
            {
                transport.position = *ppq / transport.meter.quarterNotesPerBar() - posOffset;
            }

            transport.isPlaying = position->getIsPlaying();
        }
    }

    return transport;
}

float VelarinAudioProcessor::meterReading (float peak) noexcept
{
    const auto level = peak > 0.0f ? juce::jmax (20.0f * std::log10 (peak), -100.0f) + 60.0f : -40.0f;
    return level / 60.0f; // 0 dBFS reads 1, -60 dBFS reads 0, silence -2/3
}

float VelarinAudioProcessor::nextMeterValue (float stored, float reading, int numSamples) noexcept
{
    // Powers of the per-sample coefficients, so that the meters behave alike
    // for every block size; hosts keep one size, so they are computed rarely.
    if (numSamples != meterPowersBlockSize)
    {
        meterPowersBlockSize = numSamples;
        releasePower = std::pow (meterRelease, static_cast<float> (numSamples));
        attackPower = std::pow (meterAttack, static_cast<float> (numSamples));
    }

    const auto decayed = stored * releasePower;
    return reading > decayed ? decayed * attackPower + (1.0f - attackPower) * reading : decayed;
}

float VelarinAudioProcessor::peakOf (const juce::AudioBuffer<float>& buffer) noexcept
{
    return GainKernels::peak (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void VelarinAudioProcessor::holdLastGain (juce::AudioBuffer<float>& buffer) const noexcept
{
    const auto n = buffer.getNumSamples();

    if (n <= 0)
        return;

    const auto gain = lastGain.load (std::memory_order_relaxed);
    const auto inputs = getTotalNumInputChannels();
    const juce::ScopedNoDenormals noDenormals;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        if (channel >= inputs || gain == 0.0f)
            juce::FloatVectorOperations::clear (samples, n);
        else if (gain != 1.0f)
            juce::FloatVectorOperations::multiply (samples, gain, n);
    }
}

void VelarinAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Held elsewhere only by prepareToPlay rebuilding the ramp. Such a block
    // can neither decide nor ramp: it keeps the gain the last one ended with,
    // so that a muted track stays silent.
    const SpinLock::ScopedTryLockType processing (state.processingLock);

    if (! processing.isLocked())
    {
        holdLastGain (buffer);
        return;
    }

    auto sampleRate = getSampleRate();

    if (! isUsableRate (sampleRate))
        sampleRate = dawInfo.sampleRate;

    // The Mute Smoothing time is read here, not handed over by the message
    // thread: the ramp is this thread's alone.
    if (const auto smoothing = state.local.smooth.load (std::memory_order_relaxed);
        smoothing != rampSmoothing || sampleRate != rampRate)
    {
        rampSmoothing = smoothing;
        rampRate = sampleRate;
        retimeRamp (rampLengthInSamples (smoothing, sampleRate));
    }

    auto& global = state.global.get();

    // Copied again only when an edit has been made since the last copy.
    if (const auto& lock = global.current.lock; lock.changeCount() != snapshotChanges)
    {
        const SpinLock::ScopedReadLockType sl (lock);
        snapshotChanges = lock.changeCount();

        if (global.current.destroyed)
            snapshot.clear();
        else
            snapshot.copyFrom (global.current);
    }

    const auto limit = static_cast<double> (snapshot.getTotalBars()) - songEndMargin;

    const auto n = buffer.getNumSamples();

    for (auto channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, n);

    auto transport = readTransport (global.posOffset, global.barsFollowHostMeter.load (std::memory_order_relaxed), n, sampleRate);
    const auto pos = transport.position < 0.0 ? 0.0 : juce::jmin (transport.position, limit);

    // Each field is read on its own for display; no reader needs these stores
    // ordered, and a fully fenced store on every block costs more than it buys.
    constexpr auto publish = std::memory_order_relaxed;
    dawInfo.isPlaying.store (transport.isPlaying, publish);
    dawInfo.bpm.store (transport.bpm, publish);
    dawInfo.position.store (pos, publish);
    dawInfo.meter.store (transport.meter, publish);

    if (n != blockLengthSamples || sampleRate != blockLengthRate)
    {
        blockLengthSamples = n;
        blockLengthRate = sampleRate;
        blockLengthMinutes = (n + 1) / sampleRate / 60.0;
    }

    const auto resolution = state.local.beatResolution.load (std::memory_order_relaxed);
    // Four quarter notes give exactly the factors of a song in 4/4.
    const auto quarterNotesPerBar = transport.meter.quarterNotesPerBar();
    const auto barsPerQuarterNote = 1.0 / quarterNotesPerBar;
    const auto endPos = juce::jmin (limit, pos + blockLengthMinutes * transport.bpm * barsPerQuarterNote * resolution);
    const auto [muteAtStart, muteAtEnd] = snapshot.getShouldMuteAudio (state.local.bigMuteMask.load(), state.local.muteMasks,
                                                                       pos, endPos);

    // The gain target changes where the position crosses a whole bar of the
    // resolution grid; within a bar the block keeps one target. Only a block
    // that ramps or switches needs to know where.
    const auto switchSampleOf = [&]
    {
        const auto gridStart = std::trunc (pos / resolution) * resolution;
        const auto gridEnd = std::trunc (endPos / resolution) * resolution;

        if (std::trunc (gridStart) == std::trunc (gridEnd))
            return 0;

        const auto samplesToGrid = std::trunc (sampleRate * ((gridEnd - pos) * quarterNotesPerBar / transport.bpm * 60.0));
        return static_cast<int> (juce::jlimit (0.0, static_cast<double> (n), samplesToGrid));
    };

    const auto target = muteAtStart ? 0.0f : 1.0f;
    const bool measure = meterViewers.load (std::memory_order_relaxed) > 0;
    float inputPeak = 0.0f, outputPeak = 0.0f;

    // Without channels the ramp takes no step: it moves with the audio it shapes.
    if (buffer.getNumChannels() == 0)
    {
        if (measure)
            inputPeak = outputPeak = peakOf (buffer);
    }
    else if (! rampReady)
    {
        // Not yet prepared (or prepared without outputs): no ramp to follow,
        // so the gain jumps, but a muted stretch is silent all the same.
        if (measure)
            inputPeak = peakOf (buffer);

        const auto switchSample = switchSampleOf();

        for (int channel = 0; n > 0 && channel < buffer.getNumChannels(); ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);

            if (muteAtStart)
                juce::FloatVectorOperations::clear (samples, switchSample);

            if (muteAtEnd)
                juce::FloatVectorOperations::clear (samples + switchSample, n - switchSample);
        }

        lastGain.store (muteAtEnd ? 0.0f : 1.0f, std::memory_order_relaxed);

        if (measure)
            outputPeak = muteAtStart || muteAtEnd ? peakOf (buffer) : inputPeak;
    }
    else if (! gainRamp.isSmoothing() && gainRamp.getCurrentValue() == target && muteAtStart == muteAtEnd)
    {
        // The common case, at rest: an open track passes untouched, a muted one is cleared.
        if (measure)
            inputPeak = peakOf (buffer);

        // Cleared channel by channel: the buffer's own clear() trusts a flag
        // that pointers taken earlier can leave stale.
        if (muteAtStart)
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                juce::FloatVectorOperations::clear (buffer.getWritePointer (channel), n);

        outputPeak = muteAtStart ? 0.0f : inputPeak;
        lastGain.store (target, std::memory_order_relaxed);
    }
    else
    {
        // Subnormal products are flushed wherever this call does arithmetic on
        // samples or meters; passing and clearing samples does none.
        const juce::ScopedNoDenormals noDenormals;

        if (measure)
            inputPeak = peakOf (buffer);

        const auto switchSample = switchSampleOf();
        auto* const* channels = buffer.getArrayOfWritePointers();
        gainRamp.setTargetValue (target);
        gainRamp.apply (channels, buffer.getNumChannels(), 0, switchSample);
        gainRamp.setTargetValue (muteAtEnd ? 0.0f : 1.0f);
        gainRamp.apply (channels, buffer.getNumChannels(), switchSample, n - switchSample);
        lastGain.store (gainRamp.getCurrentValue(), std::memory_order_relaxed);

        if (measure)
            outputPeak = peakOf (buffer);
    }

    if (measure)
    {
        const juce::ScopedNoDenormals noDenormals;
        const auto inputReading = meterReading (inputPeak);
        const auto outputReading = outputPeak == inputPeak ? inputReading : meterReading (outputPeak);

        // The first block a new viewer sees starts from the present level, not
        // from whatever the meters showed when the last view closed.
        if (metersWereMeasured)
        {
            dawInfo.inputLevel.store (nextMeterValue (dawInfo.inputLevel.load (publish), inputReading, n), publish);
            dawInfo.outputLevel.store (nextMeterValue (dawInfo.outputLevel.load (publish), outputReading, n), publish);
        }
        else
        {
            // Silence reads below zero; a meter that starts shows it as empty.
            dawInfo.inputLevel.store (juce::jmax (0.0f, inputReading), publish);
            dawInfo.outputLevel.store (juce::jmax (0.0f, outputReading), publish);
        }
    }

    metersWereMeasured = measure;

    auto& shared = dawInfo.globalInfo.get();
    shared.isPlaying.store (transport.isPlaying, publish);
    shared.bpm.store (transport.bpm, publish);
    shared.position.store (pos, publish);
    shared.meter.store (transport.meter, publish);
}
