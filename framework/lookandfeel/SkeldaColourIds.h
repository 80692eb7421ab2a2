#pragma once

/** Every colour id of the framework, unique across it so that one look-and-feel table serves every component. */
namespace skelda::colourIds
{
    enum : int
    {
        // sliders, knobs, tick boxes
        track = 0x0c098126,
        trackSecond = 0x0c098127,
        tickBoxOuter = 0x0c098986,
        fill = 0x0cdaa210,
        frozenFill = 0x0cdaa211,

        // bars, accent, windows
        headerBackground = 0x0cd19812,
        resizer = 0x0c9a2f31,
        barLine = 0x0c9a3ef1,
        accentExtra = 0x0ced29c2,
        panelBackground = 0x0c8efc40,

        // header and footer
        headerArrow = 0x0cd124e2,
        footerIcon = 0x0cd123f2,
        footerIconOver = 0x0cd12612,
        footerButtonText = 0x0cd1241a,

        // MIDI learn highlight on widgets (both pairs in use: the widgets' and the look-and-feel's own)
        midiLearnHighlightOver = 0x0c6ae401,
        midiLearnHighlightNormal = 0x0ce42db0,
        midiLearnHighlightOverLnf = 0x0c6b0101,
        midiLearnHighlightNormalLnf = 0x0ce42eb0,

        // tooltips and text displays
        tooltipBackground = 0x0c32b3da,
        tooltipBoldText = 0x0c32b3dd,
        tooltipText = 0x0c32b3de,
        displayTextBackground = 0x0cbde131,
        displayText = 0x0cbde132,

        // dialogs
        confirmDialogBackground = 0x0cef0210,
        confirmDialogText = 0x0cef14a0,
        savePresetBackground = 0x0c9a2eb0,
        savePresetText = 0x0c010101,

        // presets browser and freezer
        presetsSelectedRow = 0x0c9a43fe,
        presetsOddRow = 0x0cd2e3d3,
        presetsEvenRow = 0x0c326600,
        presetsOddRowText = 0x0c326320,
        presetsEvenRowText = 0x0cddeed3,
        buttonsListBackground = 0x0c988c21,

        // MIDI learn panel
        midiLearnLabelText = 0x00c837f0,
        midiLearnClearNormal = 0x00c8eea0,
        midiLearnClearOver = 0x00c8cba0,
        midiLearnClearDown = 0x00c1aae0,

        // curve views
        axisText = 0x00ccc001,
        axisTextSecond = 0x00ccc002,
        arrowButtonArrow = 0x0c322ada,

        // filled-path buttons
        filledPathButtonBackground = 0x01320100,
        filledPathButtonBackgroundOver = 0x01320101,
        filledPathButtonOutline = 0x01320102,
        filledPathButtonOn = 0x01320103,
        filledPathButtonOff = 0x01320104,
        filledPathButtonOffOver = 0x01320105,

        // function editor
        functionBackground = 0x0c098cf0,
        functionCurve = 0x0ce38cf0,
        functionPoint = 0x0c0921f0,
        functionSelectedPoint = 0x0c9921f0,
        functionBubbleBackground = 0x0c098aab,
        functionBubbleOutline = 0x0c01ceab,
        functionBubbleText = 0x0ccefea2,

        // main view
        mainBackground = 0x0c3298da,
        mainShortDecay = 0x0c3298de,
        mainLongDecay = 0x0c3298df,
        mainRinging = 0x0c3298e0
    };
} // namespace skelda::colourIds
