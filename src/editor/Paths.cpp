// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Paths.h"

namespace Paths
{
namespace
{
    // Exact quarter turns (x' = -y, y' = x and x' = y, y' = -x), free of the
    // rounding that AffineTransform::rotation leaves in sin and cos.
    juce::AffineTransform quarterTurnLeft()  { return { 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 0.0f }; }
    juce::AffineTransform quarterTurnRight() { return { 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f }; }

    // Expects at least one point. The first starts the subpath, the rest are joined by straight
    // lines, and closed adds the edge back to the start.
    juce::Path polygon (std::initializer_list<juce::Point<float>> points, bool closed)
    {
        juce::Path p;
        auto it = points.begin();
        p.startNewSubPath (*it);

        while (++it != points.end())
            p.lineTo (*it);

        if (closed)
            p.closeSubPath();

        return p;
    }

    juce::Path chevron (bool closed)
    {
        // The middle point is the tip, on the y axis. Open, the shape is a caret; closed, it is a
        // filled arrow.
        return polygon ({ { 0.8660359f, -0.4999819f }, { 0.0f, 0.85f }, { -0.8660045f, -0.5000362f } }, closed);
    }

    // Takes the path by value, so the cached static it is given is copied and left unchanged.
    juce::Path transformed (juce::Path p, const juce::AffineTransform& t)
    {
        p.applyTransform (t);
        return p;
    }

    juce::Path line (juce::Point<float> from, juce::Point<float> to)
    {
        return polygon ({ from, to }, false);
    }
} // namespace

const juce::Path& left_arrow_control()
{
    // Built once on first call and kept for the program's life. The upright side lies on x = 0 and
    // the tip is at x = -1. MuteCurtain scales it by m and moves it to (end, m): with m = 12, the
    // side spans y 0 to 24 at x = end, and the tip sits at (end - 12, 12).
    static const auto p = polygon ({ { -1.0f, 0.0f }, { 0.0f, 1.0f }, { 0.0f, -1.0f } }, true);
    return p;
}

const juce::Path& right_arrow_control()
{
    static const auto p = polygon ({ { 1.0f, 0.0f }, { 0.0f, -1.0f }, { 0.0f, 1.0f } }, true);
    return p;
}

const juce::Path& down_carrot()
{
    static const auto p = chevron (false);
    return p;
}

const juce::Path& left_carrot()
{
    // Calling down_carrot() here makes sure its static exists before this one is built from it.
    static const auto p = transformed (down_carrot(), quarterTurnLeft());
    return p;
}

const juce::Path& right_carrot()
{
    static const auto p = transformed (down_carrot(), quarterTurnRight());
    return p;
}

const juce::Path& down_arrow()
{
    static const auto p = chevron (true);
    return p;
}

const juce::Path& left_arrow()
{
    static const auto p = transformed (down_arrow(), quarterTurnLeft());
    return p;
}

const juce::Path& right_arrow()
{
    static const auto p = transformed (down_arrow(), quarterTurnRight());
    return p;
}

const juce::Path& minus()
{
    static const auto p = line ({ -1.0f, 0.0f }, { 1.0f, 0.0f });
    return p;
}

const juce::Path& plus()
{
    static const auto p = []
    {
        // Copies the horizontal stroke and adds the vertical one as a second open subpath.
        auto result = minus();
        result.addPath (line ({ 0.0f, -1.0f }, { 0.0f, 1.0f }));
        return result;
    }();
    return p;
}

const juce::Path& search()
{
    static const auto p = []
    {
        auto result = line ({ 1.1313713f, 1.1313704f }, { 0.4242642f, 0.4242639f });
        // The circle lies up and to the left of the origin, and the handle line runs diagonally
        // down-right from outside it.
        result.addEllipse (-1.1313709f, -1.1313709f, 1.5556351f, 1.5556350f);
        return result;
    }();
    return p;
}

const juce::Path& diamond()
{
    static const auto p = polygon ({ { -1.0f, 0.0f }, { 0.0f, 1.0f }, { 1.0f, 0.0f }, { 0.0f, -1.0f } }, true);
    return p;
}

const juce::Path& circle()
{
    static const auto p = []
    {
        juce::Path result;
        // A bounding box from -1 to 1 gives a unit circle centred on the origin, like the other
        // icons.
        result.addEllipse (-1.0f, -1.0f, 2.0f, 2.0f);
        return result;
    }();
    return p;
}
} // namespace Paths
