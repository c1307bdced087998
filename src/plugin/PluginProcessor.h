// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plugin/DawInfo.h"
#include "plugin/GainRamp.h"
#include "plugin/HostBars.h"
#include "plugin/PositionFollower.h"
#include "plugin/ProcessorData.h"
#include "state/State.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <vector>

/** The audio processor the host creates for every instance of the plug-in:
    it follows the host transport through the shared arrangement and mutes
    its track block by block with the instance's masks. */
class VelarinAudioProcessor : public juce::AudioProcessor,
                              private juce::AsyncUpdater
{
public:
    using DawInfo = ::DawInfo;
    using GlobalDawInfo = ::GlobalDawInfo;

    /** Builds the processor's editor; the plug-in passes the real one, the
        engine's own tests and tools none. */
    using EditorFactory = std::function<juce::AudioProcessorEditor* (VelarinAudioProcessor&)>;

    explicit VelarinAudioProcessor (EditorFactory editorFactory = {});
    ~VelarinAudioProcessor() override;

    const juce::String getName() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    double getTailLengthSeconds() const override;

    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    /** Keeps the name of the host's track for the editor. */
    void updateTrackProperties (const TrackProperties& properties) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** How many open views show the level meters. The meters are measured
        only while there is one: their only readers are the editors. */
    std::atomic<int> meterViewers { 0 };

    static const juce::String productName;
    static const juce::String programName;

    State state;
    DawInfo dawInfo;
    // Per-sample meter coefficients; prepareToPlay writes them under
    // state.processingLock, which the block function holds while it reads them.
    float meterRelease = 0.0f;
    float meterAttack = 0.0f;
    /** The gain of every channel: they all follow the same mutes from the same start. */
    GainRamp gainRamp;

protected:
    /** Keeps the buses as they are in hosts that never look at them again (Ardour). */
    bool canApplyBusesLayout (const BusesLayout& layouts) const override;

private:
    struct Transport
    {
        bool isPlaying;
        double bpm;
        double position; // bars from the song start, not yet clamped
        Meter meter;     // of those bars
    };

    /** The transport as the host reports it for a block of numSamples, or as
        last seen where it reports nothing. */
    Transport readTransport (double posOffset, bool followMeter, int numSamples, double sampleRate);

    /** The tempo a position reports, clamped to 12..360; nothing when it reports none (or nonsense). */
    static juce::Optional<double> tempoOf (const juce::AudioPlayHead::PositionInfo& position) noexcept;

    /** The tempo the play head reports, clamped to 12..360; 120 without one. */
    double readHostTempo() const;

    /** A block's peak as the meters read it. */
    static float meterReading (float peak) noexcept;

    /** The meter's next value after a block of numSamples with the given reading. */
    float nextMeterValue (float stored, float reading, int numSamples) noexcept;
    static float peakOf (const juce::AudioBuffer<float>& buffer) noexcept;
    static int rampLengthInSamples (double smoothing, double sampleRate) noexcept;

    /** Gives the ramp a new length; a ramp under way goes on from where it is. */
    void retimeRamp (int length) noexcept;

    /** A block that cannot be processed keeps the gain the last one ended
        with; channels beyond the inputs come out silent. */
    void holdLastGain (juce::AudioBuffer<float>& buffer) const noexcept;

    /** A positive, finite sample rate. */
    static bool isUsableRate (double sampleRate) noexcept;

    /** Tells the editors of a restore made on a thread other than the message thread. */
    void handleAsyncUpdate() override;

    EditorFactory editorFactory;
    // A restore elsewhere applied the song-wide part, which the editors are yet to hear of.
    std::atomic<bool> songWideRestoreToTell { false };
    ProcessorData snapshot;
    // LV2 hosts report the transport only when it changes; this follows it between reports.
    PositionFollower positionFollower;
    HostBars hostBars;
    // The arrangement lock's change count when snapshot was taken; at first
    // none it can hold, so that the first block takes one.
    uint64_t snapshotChanges = ~uint64_t {};
    // prepareToPlay writes these four under state.processingLock.
    int rampLength = 0;     // of gainRamp
    bool rampReady = false; // prepared with output channels to apply it to
    // The smoothing time and rate the block function last worked rampLength
    // out from; prepareToPlay, which sets the length itself, forgets them.
    double rampSmoothing = -1.0, rampRate = 0.0;
    int meterPowersBlockSize = -1;
    // Minutes of one sample more than a block of blockLengthSamples at
    // blockLengthRate: how far a block looks ahead. Hosts keep one size and rate.
    int blockLengthSamples = -1;
    double blockLengthRate = 0.0, blockLengthMinutes = 0.0;
    bool metersWereMeasured = false;
    float releasePower = 1.0f, attackPower = 1.0f;
    // The gain the last processed block ended with, for a block that finds
    // state.processingLock held: it may not wait, so it reads this instead.
    std::atomic<float> lastGain { 1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelarinAudioProcessor)
};
