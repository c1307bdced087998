-- SPDX-License-Identifier: GPL-3.0-or-later
-- Loads a session with Ardour's own headless Lua interpreter (ardour7-lua) and
-- saves it again: every plug-in is restored from the session and asked for its
-- state once more.
--
-- Arguments: <folder> <name>

local folder, name = arg[1], arg[2]
assert (folder and name, "usage: resave_session.lua <folder> <name>")

AudioEngine:set_backend ("None (Dummy)", "", "")
assert (load_session (folder, name), "cannot load the session")
Session:save_state ("", false, false, false, false, false)
close_session ()
