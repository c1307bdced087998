-- Builds a session for the end-to-end tests with Ardour's own headless Lua
-- interpreter (ardour7-lua): a constant tempo, and audio tracks with strict I/O,
-- each carrying one Velarin, saved so that the session file holds Ardour's own
-- record of every plug-in. Regions and plug-in states are added to the file later.
--
-- Arguments: <folder> <name> <tempo in BPM> <track>:<channels> ...

local folder, name, bpm = arg[1], arg[2], tonumber (arg[3])
assert (folder and name and bpm, "usage: make_session.lua <folder> <name> <bpm> <track>:<channels> ...")

AudioEngine:set_backend ("None (Dummy)", "", "")
assert (create_session (folder, name, 48000), "cannot create the session")

local map = Temporal.TempoMap.fetch_writable ()
map:set_tempo (Temporal.Tempo (bpm, bpm, 4), Temporal.timepos_t (0))
Temporal.TempoMap.update (map)

for i = 4, #arg do
    local trackName, channels = arg[i]:match ("^([^:]+):(%d)$")
    assert (trackName, "bad track: " .. arg[i])

    local tracks = Session:new_audio_track (tonumber (channels), 2, nil, 1, trackName,
                                            ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
    assert (tracks:size () == 1, "cannot add track " .. trackName)
    local track = tracks:front ()

    -- What a new track in Ardour's editor gets by default.
    track:set_strict_io (true)

    -- Headless Ardour never scans: the plug-in is found only through an existing cache entry.
    local plugin = ARDOUR.LuaAPI.new_plugin (Session, "Velarin", ARDOUR.PluginType.VST3, "")
    assert (not plugin:isnil (), "Ardour does not know Velarin (no scan cache entry?)")
    assert (track:add_processor_by_index (plugin, 0, nil, true) == 0, "cannot insert Velarin on " .. trackName)
end

Session:save_state ("", false, false, false, false, false)
close_session ()
