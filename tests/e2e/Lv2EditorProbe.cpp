// SPDX-License-Identifier: GPL-3.0-or-later
// A minimal LV2 host of its own, run as a child process by the end-to-end
// tests: it loads the LV2 module as hosts do (no framework of ours in this
// process), makes an instance, runs blocks, opens the plug-in's editor in an
// X11 window through the module's editor entry point and the host's instance
// access, lets it run, runs blocks beside it, and closes everything.
//
// Usage: velarin_lv2_editor_probe <bundle folder>
// Prints "editor <width>x<height>" and exits with 0 when all went well.

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
int fail (const std::string& what)
{
    std::fprintf (stderr, "%s\n", what.c_str());
    return 1;
}

std::map<std::string, LV2_URID> ids;

LV2_URID mapUri (LV2_URID_Map_Handle, const char* uri)
{
    return ids.try_emplace (uri, static_cast<LV2_URID> (ids.size() + 1)).first->second;
}

int lastWidth = 0, lastHeight = 0;

int resizeWindow (LV2UI_Feature_Handle, int width, int height)
{
    lastWidth = width;
    lastHeight = height;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
        return fail ("usage: velarin_lv2_editor_probe <bundle folder>");

    const std::string bundle = std::string (argv[1]) + "/";

    // As hosts' toolkits do: a request a bare virtual display without a window
    // manager refuses (the framework names the manager's atoms) ends nothing.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return fail ("no X display");

    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 800, 0, 0, 0);
    XMapWindow (display, window);
    XFlush (display);

    auto* module = dlopen ((bundle + "libVelarin.so").c_str(), RTLD_NOW | RTLD_LOCAL);

    if (module == nullptr)
        return fail (std::string ("cannot load the module: ") + dlerror());

    using PluginEntry = const LV2_Descriptor* (*) (uint32_t);
    using EditorEntry = const LV2UI_Descriptor* (*) (uint32_t);
    const auto pluginEntry = reinterpret_cast<PluginEntry> (dlsym (module, "lv2_descriptor"));
    const auto editorEntry = reinterpret_cast<EditorEntry> (dlsym (module, "lv2ui_descriptor"));

    if (pluginEntry == nullptr || editorEntry == nullptr || pluginEntry (0) == nullptr || editorEntry (0) == nullptr)
        return fail ("the module has no plug-in or editor");

    const auto* plugin = pluginEntry (0);
    const auto* editor = editorEntry (0);

    // What a full host offers.
    LV2_URID_Map map { nullptr, mapUri };
    const int32_t maxBlock = 512;
    const LV2_Options_Option options[] {
        { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof (maxBlock), mapUri (nullptr, LV2_ATOM__Int), &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    LV2_Feature mapFeature { LV2_URID__map, &map };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* pluginFeatures[] { &mapFeature, &optionsFeature, &bounded, nullptr };

    auto* instance = plugin->instantiate (plugin, 48000.0, bundle.c_str(), pluginFeatures);

    if (instance == nullptr)
        return fail ("the plug-in did not start");

    // Ports: audio in 0-1, audio out 2-3, events in 4 and out 5, latency 6 and whatever follows.
    std::vector<float> audio[4];
    alignas (8) uint8_t eventsIn[64] {};
    alignas (8) uint8_t eventsOut[16384] {};
    float controls[8] {};

    for (uint32_t port = 0; port < 4; ++port)
    {
        audio[port].assign (maxBlock, port < 2 ? 0.25f : 0.0f);
        plugin->connect_port (instance, port, audio[port].data());
    }

    plugin->connect_port (instance, 4, eventsIn);
    plugin->connect_port (instance, 5, eventsOut);

    // Latency (out), free-wheeling (off) and enabled (on).
    controls[2] = 1.0f;

    for (uint32_t port = 6; port < 9; ++port)
        plugin->connect_port (instance, port, &controls[port - 6]);

    const auto runBlock = [&]
    {
        auto* in = reinterpret_cast<LV2_Atom_Sequence*> (eventsIn);
        in->atom = { sizeof (LV2_Atom_Sequence_Body), mapUri (nullptr, LV2_ATOM__Sequence) };
        in->body = { 0, 0 };
        reinterpret_cast<LV2_Atom*> (eventsOut)->size = sizeof (eventsOut) - sizeof (LV2_Atom);
        plugin->run (instance, maxBlock);
        return audio[2][maxBlock - 1] == 0.25f && audio[3][0] == 0.25f;
    };

    if (plugin->activate != nullptr)
        plugin->activate (instance);

    if (! runBlock())
        return fail ("a block did not pass through");

    // The editor, in our window, reaching the instance through the host's instance access.
    LV2UI_Resize resize { nullptr, resizeWindow };
    LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (window) };
    LV2_Feature resizeFeature { LV2_UI__resize, &resize };
    LV2_Feature accessFeature { LV2_INSTANCE_ACCESS_URI, instance };
    LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
    const LV2_Feature* editorFeatures[] { &mapFeature, &optionsFeature, &parentFeature, &resizeFeature,
                                          &accessFeature, &idleFeature, nullptr };
    LV2UI_Widget widget = nullptr;
    auto* view = editor->instantiate (editor, plugin->URI, bundle.c_str(), [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {},
                                      nullptr, &widget, editorFeatures);

    if (view == nullptr || widget == nullptr)
        return fail ("the editor did not open");

    const auto* idle = editor->extension_data != nullptr
                           ? static_cast<const LV2UI_Idle_Interface*> (editor->extension_data (LV2_UI__idleInterface))
                           : nullptr;

    if (idle == nullptr)
        return fail ("the editor has no idle interface");

    // A second of the host's idle calls, with blocks in between.
    for (int i = 0; i < 50; ++i)
    {
        if (idle->idle (view) != 0)
            return fail ("the editor asked to be closed");

        if (! runBlock())
            return fail ("a block did not pass through while the editor was open");

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    std::printf ("editor %dx%d\n", lastWidth, lastHeight);

    editor->cleanup (view);

    if (! runBlock())
        return fail ("a block did not pass through after the editor closed");

    if (plugin->deactivate != nullptr)
        plugin->deactivate (instance);

    plugin->cleanup (instance);
    XDestroyWindow (display, window);
    XCloseDisplay (display);
    std::fflush (stdout);
    return 0;
}
