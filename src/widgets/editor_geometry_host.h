#pragma once

// A frame that paints the gutter strip behind a text view it encloses: the view reports
// where its editor area begins and how wide its gutter is, and the frame paints to match.

class EditorGeometryHost {
public:
    virtual ~EditorGeometryHost() = default;
    // Both are truncated toward zero and raised to 0 when negative.
    virtual void set_editor_geometry(double editor_top, double gutter_width) = 0;
};
