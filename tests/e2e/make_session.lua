-- SPDX-License-Identifier: GPL-3.0-or-later
-- Builds a session for the end-to-end tests with Ardour's own headless Lua
-- interpreter (ardour7-lua): a tempo (or two: one up to a bar, another from
-- there on), a meter (or two, likewise), and audio tracks with strict I/O,
-- each carrying one Velarin of the given format (VST3 or LV2), saved so that the
-- session holds Ardour's own record of every plug-in. Regions and plug-in states
-- are added to the files later.
--
-- Arguments: <folder> <name> <tempo>[@<meter>] <VST3|LV2> <track>:<channels> ...
-- where <tempo> is a BPM, or "<BPM>,<bar>,<BPM>" for a change at that bar
-- (bars of four quarter notes), and <meter> is "3/4" and the like, or
-- "<meter>,<bar>,<meter>" for a change at the start of that bar (counted from
-- 0 in bars of the first meter); 4/4 when none is given.

local folder, name, tempo, format = arg[1], arg[2], arg[3], arg[4]
assert (folder and name and tempo and format,
        "usage: make_session.lua <folder> <name> <tempo> <VST3|LV2> <track>:<channels> ...")
local meterText
tempo, meterText = tempo:match ("^([^@]+)@?(.*)$")
local bpm, changeBar, laterBpm = tempo:match ("^([%d.]+),([%d.]+),([%d.]+)$")
bpm = tonumber (bpm or tempo)
assert (bpm, "bad tempo: " .. tempo)
local pluginType = ({ VST3 = ARDOUR.PluginType.VST3, LV2 = ARDOUR.PluginType.LV2 })[format]
assert (pluginType, "unknown plug-in format: " .. format)

AudioEngine:set_backend ("None (Dummy)", "", "")
assert (create_session (folder, name, 48000), "cannot create the session")

local map = Temporal.TempoMap.fetch_writable ()
map:set_tempo (Temporal.Tempo (bpm, bpm, 4), Temporal.timepos_t (0))
if laterBpm then
    -- Where the bar starts, in samples of the session's 48 kHz.
    local at = math.floor (tonumber (changeBar) * 4 * 60 / bpm * 48000 + 0.5)
    map:set_tempo (Temporal.Tempo (tonumber (laterBpm), tonumber (laterBpm), 4), Temporal.timepos_t (at))
end

if meterText ~= "" then
    local firstMeter, meterBar, laterMeter = meterText:match ("^(%d+/%d+),(%d+),(%d+/%d+)$")
    firstMeter = firstMeter or meterText
    local function meterOf (text)
        local divisions, note = text:match ("^(%d+)/(%d+)$")
        assert (divisions, "bad meter: " .. text)
        return Temporal.Meter (tonumber (divisions), tonumber (note)), tonumber (divisions) * 4 / tonumber (note)
    end
    local first, quartersPerBar = meterOf (firstMeter)
    map:set_meter (first, Temporal.timepos_t (0))
    if laterMeter then
        assert (not laterBpm, "a meter change needs one tempo")
        local at = math.floor (tonumber (meterBar) * quartersPerBar * 60 / bpm * 48000 + 0.5)
        map:set_meter ((meterOf (laterMeter)), Temporal.timepos_t (at))
    end
end
Temporal.TempoMap.update (map)

for i = 5, #arg do
    local trackName, channels = arg[i]:match ("^([^:]+):(%d)$")
    assert (trackName, "bad track: " .. arg[i])

    local tracks = Session:new_audio_track (tonumber (channels), 2, nil, 1, trackName,
                                            ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
    assert (tracks:size () == 1, "cannot add track " .. trackName)
    local track = tracks:front ()

    -- What a new track in Ardour's editor gets by default.
    track:set_strict_io (true)

    -- Headless Ardour never scans: a VST3 is found only through an existing cache
    -- entry, an LV2 on the LV2 path.
    local plugin = ARDOUR.LuaAPI.new_plugin (Session, "Velarin", pluginType, "")
    assert (not plugin:isnil (), "Ardour does not know Velarin as " .. format .. " (no scan cache entry, or not on the LV2 path?)")
    assert (track:add_processor_by_index (plugin, 0, nil, true) == 0, "cannot insert Velarin on " .. trackName)
end

Session:save_state ("", false, false, false, false, false)
close_session ()
