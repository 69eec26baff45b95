// The plug-in window: size, scaling, remembered width, the host's parameter
// query, the controls' wiring and a picture of the whole window.
#include "EditorTestSupport.h"

#include "editor/SaveOverlay.h"
#include "editor/DeleteOverlay.h"
#include "editor/StateButton.h"
#include "editor/Geometry.h"
#include "plugin/ParameterLayout.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace EditorTest;

namespace
{
constexpr double canvasRatio = 1826.0 / 1018.0;

double scaleOf (const ControlPanel& window)
{
    // The panel keeps its canvas-sized bounds and is fitted to the editor by its transform, so the
    // scale is read from the matrix; mat00 is the horizontal factor.
    return static_cast<double> (window.getTransform().mat00);
}

// The window after the host or the user asked for a size.
juce::Rectangle<int> resizedTo (OrvexPlateEditor& editor, int width, int height)
{
    // setBoundsConstrained sends the request through the editor's constrainer, so the size
    // returned may differ from the size asked for.
    editor.setBoundsConstrained (editor.getBounds().withSize (width, height));
    return editor.getLocalBounds();
}

// What the host learns when it asks for the parameter under the mouse at a
// point of the design canvas.
int parameterUnder (OpenEditor& open, juce::Point<int> canvasPoint)
{
    const auto scale = scaleOf (open.panel());
    // Adding 0.5 aims at the middle of the canvas pixel before scaling. For Drive at width 1018
    // the scale is about 0.5575, so (913, 714) becomes 913.5 * 0.5575 = 509.3 and 714.5 * 0.5575 =
    // 398.3, which round to (509, 398) in the editor.
    const juce::Point<int> point (static_cast<int> (std::round ((canvasPoint.x + 0.5) * scale)),
                                  static_cast<int> (std::round ((canvasPoint.y + 0.5) * scale)));
    // The host's wrapper shows the editor and asks about the deepest component at the point.
    open.editor->setVisible (true);
    // getComponentAt finds nothing in a component that is not visible, which is why the editor is
    // shown first.
    auto* component = open.editor->getComponentAt (point);
    if (component == nullptr)
        throw std::runtime_error ("no component under the mouse");
    return open.editor->getControlParameterIndex (*component);
}

// Builds a left-button event to hand straight to a component's mouse handlers, without a real
// pointer. The position is in the component's own coordinates and also serves as the press
// position, so a caller that simulates a drag sends mouseDown first and then passes each new
// position as a separate event.
juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             position,
             now,
             1,
             false };
}

// Looks through the panel's direct children and counts those that cast to Type, subclasses
// included. Anything but a single match throws, so a second control of the same type cannot make a
// test check the wrong one unnoticed.
template <typename Type>
Type& onlyChildOfType (ControlPanel& window)
{
    Type* found = nullptr;
    int count = 0;
    for (auto* c : window.getChildren())
        if (auto* typed = dynamic_cast<Type*> (c))
            found = typed, ++count;
    if (count != 1)
        throw std::runtime_error ("expected exactly one child of the type");
    return *found;
}
} // namespace

// Starts without a settings file, so the default width applies. The height follows from the canvas
// ratio: 1018 * 1018 / 1826 = 567.5, rounded up to 568. The panel's bounds stay at 1826 x 1018
// whatever the editor's size, because the transform does the scaling.
TEST (EditorWindow, OpensAtTheDefaultSizeWithTheCanvasScaledToIt)
{
    storeWidthText ({});
    OpenEditor open;
    ASSERT_NE (open.editor, nullptr);

    EXPECT_EQ (open.editor->getWidth(), 1018);
    EXPECT_EQ (open.editor->getHeight(), 568);
    EXPECT_TRUE (open.editor->isResizable());
    EXPECT_EQ (open.panel().getBounds(), juce::Rectangle<int> (0, 0, 1826, 1018));
    EXPECT_NEAR (scaleOf (open.panel()), 1018.0 / 1826.0, 1e-6);
}

TEST (EditorWindow, ResizingKeepsTheAspectRatioWithinTheLimits)
{
    storeWidthText ({});
    OpenEditor open;
    auto& editor = *open.editor;

    // The requests are too flat, too tall, close to the ratio, beyond both limits and near one
    // limit with a badly matching other side. They run on one editor, so each starts from the size
    // the last one left.
    const struct
    {
        int width, height;
    } requests[] = { { 1200, 500 }, { 700, 700 }, { 1400, 781 }, { 3000, 2000 }, { 100, 50 }, { 1527, 10 }, { 510, 900 } };

    for (const auto& r : requests)
    {
        const auto size = resizedTo (editor, r.width, r.height);
        SCOPED_TRACE (juce::String (r.width) + " x " + juce::String (r.height) + " gave " + juce::String (size.getWidth())
                      + " x " + juce::String (size.getHeight()));
        EXPECT_GE (size.getWidth(), 509);
        EXPECT_LE (size.getWidth(), 1527);
        EXPECT_GE (size.getHeight(), 283);
        EXPECT_LE (size.getHeight(), 851);
        // Heights are whole pixels, so the exact ratio can be missed by up to one. A width of 1400
        // calls for 780.5, which lets both 780 and 781 pass.
        EXPECT_LE (std::abs (size.getWidth() / canvasRatio - size.getHeight()), 1.0);
        EXPECT_NEAR (scaleOf (open.panel()), size.getWidth() / 1826.0, 1e-6);
    }

    EXPECT_EQ (resizedTo (editor, 3000, 2000), juce::Rectangle<int> (0, 0, 1527, 851));
    // Just the width is pinned here: 509 calls for a height of 283.8, and the checks above accept
    // 283 as well as 284.
    EXPECT_EQ (resizedTo (editor, 100, 50).getWidth(), 509);
}

// The first editor is closed at the end of the inner scope, before the file is read, so the test
// sees what is left on disk after a whole opening. The second editor then has to take its size
// from that file: 1200 wide gives 669.0 high.
TEST (EditorWindow, RemembersItsWidthFromOneOpeningToTheNext)
{
    storeWidthText ({});
    {
        OpenEditor open;
        resizedTo (*open.editor, 1200, 669);
        ASSERT_EQ (open.editor->getWidth(), 1200);
    }

    const auto file = settingsFile();
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    EXPECT_TRUE (file.getFullPathName().endsWith ("/Quillmar Audio/Orvex Plate/Orvex Plate.settings"));
    const auto xml = juce::parseXML (file);
    // Checked apart from the value below, because PropertiesFile would answer an unreadable file
    // with a default and hide the cause.
    ASSERT_NE (xml, nullptr);
    juce::PropertiesFile stored (file, ControlPanel::settingsOptions());
    EXPECT_EQ (stored.getDoubleValue ("width"), 1200.0);

    OpenEditor reopened;
    EXPECT_EQ (reopened.editor->getWidth(), 1200);
    EXPECT_EQ (reopened.editor->getHeight(), 669);
}

// Each stored text gets a fresh editor, as the width has to be in the file before the opening. Too
// large ends at 1527 and too small at 509; text that is no number also ends at 509 and not at the
// default. 1300.0 is within the limits and gives 1300 * 1018 / 1826 = 724.8, so 725 high. The
// empty text removes the file, which brings back 1018 x 568.
TEST (EditorWindow, StoredWidthIsClampedToTheLimits)
{
    const struct
    {
        const char* stored;
        int width, height;
    } cases[] = {
        { "5000", 1527, 851 }, { "100", 509, 284 }, { "not a number", 509, 284 }, { "1300.0", 1300, 725 }, { "", 1018, 568 },
    };

    for (const auto& c : cases)
    {
        storeWidthText (c.stored);
        OpenEditor open;
        EXPECT_EQ (open.editor->getWidth(), c.width) << "stored \"" << c.stored << "\"";
        EXPECT_EQ (open.editor->getHeight(), c.height) << "stored \"" << c.stored << "\"";
    }
    // Leaves no stored width behind for tests that open an editor without preparing the file.
    storeWidthText ({});
}

// Points are given in canvas coordinates and converted by parameterUnder, so one table serves all
// three widths. An index of -1 stands for a place with no parameter to report, which here includes
// the two buttons, the meter and the preset box.
TEST (EditorWindow, ReportsTheParameterUnderTheMouse)
{
    const struct
    {
        const char* what;
        juce::Point<int> canvasPoint;
        int index;
    } cases[] = {
        { "Drive", { 913, 714 }, 11 },      { "Bypass button", { 173, 116 }, -1 },  { "Modulate button", { 332, 116 }, -1 },
        { "Input Gain", { 549, 934 }, 1 },  { "Output Gain", { 1298, 934 }, 2 }, { "Time", { 339, 560 }, 3 },
        { "Mix", { 913, 448 }, 4 },         { "Plate", { 1487, 562 }, 5 },      { "Width", { 1116, 458 }, 6 },
        { "Pre Delay", { 711, 458 }, 7 },   { "Lowpass", { 1115, 712 }, 8 },   { "Highpass", { 711, 712 }, 9 },
        { "Input meter", { 200, 920 }, -1 }, { "preset box", { 900, 110 }, -1 }, { "bare background", { 40, 400 }, -1 },
    };

    // The default width and both limits. At 509 the canvas is scaled by about 0.279, so Drive's
    // point lands on (255, 199), and the hit areas have to hold at that size too.
    for (const auto width : { 1018, 1527, 509 })
    {
        storeWidthText (juce::String (width));
        OpenEditor open;
        for (const auto& c : cases)
            EXPECT_EQ (parameterUnder (open, c.canvasPoint), c.index) << c.what << " at width " << width;
    }
    storeWidthText ({});
}

// Child order is also drawing order, so the overlays at 23 and 24 cover the controls once shown.
// Other tests fetch children by index, the bypass button at 0 and a meter at 12; a child inserted
// before them breaks those tests as well as this one.
TEST (EditorWindow, ChildrenStackInOrderWithTheOverlaysHiddenOnTop)
{
    OpenEditor open;
    auto& window = open.panel();
    ASSERT_EQ (window.getNumChildComponents(), 25);

    EXPECT_NE (dynamic_cast<StateButton*> (window.getChildComponent (0)), nullptr);
    EXPECT_EQ (window.getChildComponent (1)->getName(), "Delete");
    EXPECT_NE (dynamic_cast<StateButton*> (window.getChildComponent (2)), nullptr);
    EXPECT_EQ (window.getChildComponent (3)->getName(), "Save");
    EXPECT_EQ (window.getChildComponent (4)->getComponentID(), "Plate");
    EXPECT_EQ (window.getChildComponent (22)->getComponentID(), "Lowpass");

    auto* save = dynamic_cast<SaveOverlay*> (window.getChildComponent (23));
    auto* remove = dynamic_cast<DeleteOverlay*> (window.getChildComponent (24));
    ASSERT_NE (save, nullptr);
    ASSERT_NE (remove, nullptr);
    // The casts give the braced list one element type, which the loop needs because the two
    // overlays have different classes.
    for (juce::Component* overlay : { static_cast<juce::Component*> (save), static_cast<juce::Component*> (remove) })
    {
        EXPECT_FALSE (overlay->isVisible());
        EXPECT_EQ (overlay->getBounds(), window.getLocalBounds());
    }
}

TEST (EditorWindow, ControlsFollowHostAutomation)
{
    OpenEditor open;
    auto& plate = dynamic_cast<juce::Slider&> (open.childWithId ("Plate"));
    auto& time = dynamic_cast<juce::Slider&> (open.childWithId ("Time"));
    const auto platePicture = juce::ImageCache::getFromMemory (BinaryData::plate_png, BinaryData::plate_pngSize);
    const auto timePicture = juce::ImageCache::getFromMemory (BinaryData::time_png, BinaryData::time_pngSize);

    auto& tree = open.processor->parameters;
    for (int value = 0; value <= 4; ++value)
    {
        auto* parameter = tree.getParameter (ParameterIds::plate);
        // setValueNotifyingHost takes a value from 0 to 1, hence the conversion. The slider is
        // read straight afterwards with no messages pumped, so the change has to reach it within
        // this call.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (value)));
        EXPECT_EQ (plate.getValue(), value);
        const auto frames = matchingFrames (paintAlone (plate), { 0, 0, 200, 205 }, platePicture, 205);
        // matchingFrames can return several frames if some look the same, so the value just has to
        // be among them. The Time check below is stricter and demands exactly one match.
        EXPECT_NE (std::find (frames.begin(), frames.end(), value), frames.end()) << "Plate " << value;
    }

    // Time follows its steps and the values between them: the knob inside its lamps
    // matches the frame nearest the value.
    const juce::Rectangle<int> knobBody { 60, 62, 80, 80 };
    for (const float value : { 2.0f, 3.4f, 6.0f })
    {
        auto* parameter = tree.getParameter (ParameterIds::time);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        EXPECT_NEAR (time.getValue(), value, 1.0e-5);
        const auto painted = paintAlone (time);
        std::vector<int> frames;
        // Compares an 80 x 80 square instead of the whole frame, so the lamps around the knob
        // cannot spoil the match. Frames are 205 rows apart: for k = 2 the square is taken from
        // row 62 + 2 * 205 = 472 of the picture.
        for (int k = 0; k < orvex::geometry::timeFrames; ++k)
            if (samePixels (painted, knobBody, timePicture, knobBody.getPosition().translated (0, k * 205)))
                frames.push_back (k);
        const auto expected = juce::roundToInt (value * orvex::geometry::timeFramesPerStep);
        EXPECT_EQ (frames, std::vector<int> { expected }) << "Time " << value;
    }
}

TEST (EditorWindow, TimeTurnsBetweenStepsAndRestsOnEach)
{
    OpenEditor open;
    auto& time = dynamic_cast<juce::Slider&> (open.childWithId ("Time"));
    const auto raw = [&] { return open.processor->parameters.getRawParameterValue (ParameterIds::time)->load(); };
    const auto centre = time.getLocalBounds().getCentre().toFloat();
    // The expected values in the table below are worked out from this starting value.
    ASSERT_EQ (raw(), 2.0f);

    // A full drag is 250 pixels for the six steps: 0.024 of a step a pixel, upwards.
    const struct
    {
        float up;
        float expected;
        const char* text;
    } drags[] = { { 10.0f, 2.24f, "2.61 s" }, { 40.0f, 3.0f, "3 s" }, { 45.0f, 3.08f, "3.07 s" }, { 400.0f, 6.0f, "8 s" } };
    time.mouseDown (mouseEventOn (time, centre));
    for (const auto& d : drags)
    {
        SCOPED_TRACE (juce::String (d.up) + " pixels up");
        time.mouseDrag (mouseEventOn (time, centre.translated (0.0f, -d.up)));
        // A value resting on a step must be exact, so its tolerance is zero; values between steps
        // allow for float rounding.
        EXPECT_NEAR (raw(), d.expected, d.expected == std::round (d.expected) ? 0.0f : 1.0e-4f);
        EXPECT_EQ (time.getTextFromValue (time.getValue()), d.text);
        ASSERT_NE (time.getCurrentPopupDisplay(), nullptr);
    }
    time.mouseUp (mouseEventOn (time, centre.translated (0.0f, -400.0f)));

    // The wheel moves on through the values between and stops on the step it comes to.
    time.setValue (2.0, juce::sendNotificationSync);
    std::vector<double> values;
    juce::MouseWheelDetails notch {};
    notch.deltaY = 0.2f;
    for (int turn = 0; turn < 8; ++turn)
    {
        // juce::Slider ignores a wheel event with the same time as the one before it, so every
        // turn gets a later time.
        const auto when = juce::Time::getCurrentTime() + juce::RelativeTime::milliseconds (turn + 1);
        // Built by hand because mouseEventOn reports a held left button, and juce::Slider does not
        // turn by wheel while a button is down.
        const juce::MouseEvent wheel { juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                       0.0f, &time, &time, when, centre, when, 0, false };
        time.mouseWheelMove (wheel, notch);
        values.push_back (time.getValue());
    }
    EXPECT_TRUE (std::is_sorted (values.begin(), values.end()) && values.front() > 2.0 && values.back() > 3.0);
    // Exactly 3.0 has to turn up among the values, so a notch that would carry the knob past the
    // step must stop on it. The next line wants at least five of the eight values between steps,
    // which rules out jumping from step to step.
    EXPECT_NE (std::find (values.begin(), values.end(), 3.0), values.end());
    EXPECT_GT (std::count_if (values.begin(), values.end(), [] (double v) { return v != std::round (v); }), 4);
}

TEST (EditorWindow, DraggingShowsAValueBubbleExceptOnThePlateSelector)
{
    OpenEditor open;
    const struct
    {
        const char* id;
        bool bubble;
    } cases[] = { { "Mix", true }, { "Drive", true }, { "Input Gain", true }, { "Width", true },
                  { "Time", true }, { "Plate", false } };

    for (const auto& c : cases)
    {
        auto& slider = dynamic_cast<juce::Slider&> (open.childWithId (c.id));
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        slider.mouseDown (mouseEventOn (slider, centre));
        // Read between press and release, while the bubble is up. Its parent must be the panel, so
        // that it is scaled along with the canvas.
        auto* bubble = slider.getCurrentPopupDisplay();
        EXPECT_EQ (bubble != nullptr, c.bubble) << c.id;
        if (bubble != nullptr)
            EXPECT_EQ (bubble->getParentComponent(), &open.panel()) << c.id;
        slider.mouseUp (mouseEventOn (slider, centre));
    }

    auto& mix = dynamic_cast<juce::Slider&> (open.childWithId ("Mix"));
    // The loop pressed and released Mix without moving, so it must still read its starting value.
    EXPECT_EQ (mix.getTextFromValue (mix.getValue()), "30%");
}

TEST (EditorWindow, PresetBoxLabelAndMenuOptions)
{
    OpenEditor open;
    auto& window = open.panel();
    auto& box = onlyChildOfType<juce::ComboBox> (window);
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (548, 80, 730, 64));

    ASSERT_EQ (box.getNumChildComponents(), 1);
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    // The label is inset by one pixel at top and bottom (64 - 2 = 62) and leaves 730 - 7 - 684 =
    // 39 pixels free on the right.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (7, 1, 684, 62));
    EXPECT_EQ (label->getFont().getHeight(), 32.0f);
    // Both start as true, so a false below must have come from the label. Clicks on the text then
    // pass through to the box.
    bool self = true, children = true;
    label->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    // The menu opens inside the canvas, one column, at least as wide as the box,
    // with rows as high as the label.
    const auto options = box.getLookAndFeel().getOptionsForComboBoxPopupMenu (box, *label);
    EXPECT_EQ (options.getTargetComponent(), &box);
    EXPECT_EQ (options.getParentComponent(), &window);
    EXPECT_EQ (options.getMinimumWidth(), 730);
    EXPECT_EQ (options.getMaximumNumColumns(), 1);
    EXPECT_EQ (options.getStandardItemHeight(), 62);
}

TEST (EditorWindow, InvisibleAreaTogglesTheVersion)
{
    OpenEditor open;
    auto& window = open.panel();
    auto& toggle = onlyChildOfType<juce::ToggleButton> (window);
    juce::Label* version = nullptr;
    for (auto* c : window.getChildren())
        if (c->getName() == "Version Number")
            version = dynamic_cast<juce::Label*> (c);
    ASSERT_NE (version, nullptr);

    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (846, 886, 133, 75));
    // An alpha of zero hides the button but does not stop it from taking clicks, which setVisible
    // (false) would.
    EXPECT_EQ (toggle.getAlpha(), 0.0f);
    EXPECT_EQ (version->getText(), "v" JucePlugin_VersionString); // the build's version
    EXPECT_FALSE (version->isVisible());

    for (const bool shown : { true, false, true })
    {
        toggle.triggerClick();
        // triggerClick posts a message instead of clicking at once, so the label changes only
        // after the loop has run.
        pumpMessages (50);
        EXPECT_EQ (version->isVisible(), shown);
    }
}

TEST (EditorWindow, MetersRepaintOnTheDisplaysVerticalBlank)
{
    OpenEditor open;
    auto& editor = *open.editor;
    // The editor needs a real window with a peer to receive the display's vertical blanks; the
    // pump after it lets the window open and paint.
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor.setVisible (true);
    pumpMessages (200);
    ASSERT_NE (editor.getPeer(), nullptr);

    // Silence after the first blocks: with repaints at the display's rate the
    // bars fall to empty within a second; without them they would not move.
    open.processor->inputLevel[0] = -100.0f;
    open.processor->inputLevel[1] = -100.0f;
    pumpMessages (1500);

    editor.setVisible (false);
    editor.removeFromDesktop();

    auto* meter = dynamic_cast<GainMeter*> (open.panel().getChildComponent (12));
    ASSERT_NE (meter, nullptr);
    // This paint takes a release step of its own, but one step is far too little to empty a full
    // bar. Finding frame 0 therefore shows that the meter was painted while the window was open.
    const auto painted = paintAlone (*meter);
    const auto meterPicture = juce::ImageCache::getFromMemory (BinaryData::meter_png, BinaryData::meter_pngSize);
    EXPECT_TRUE (samePixels (painted, { 0, 0, 344, 18 }, meterPicture, { 0, 0 }));
}

TEST (EditorWindow, SnapshotsForALook)
{
    const auto folder = juce::File (ORVEX_SNAPSHOT_DIR);
    ASSERT_TRUE (folder.createDirectory());

    // At both ends of the window's sizes, and with Time between two steps.
    const struct
    {
        int width;
        const char* time;
        const char* name;
    } shots[] = { { 1018, nullptr, "editor-1018" }, { 1527, nullptr, "editor-1527" }, { 1527, "3.35 s", "editor-time-between" } };
    for (const auto& [width, time, name] : shots)
    {
        storeWidthText (juce::String (width));
        OpenEditor open;
        auto& processor = *open.processor;
        // The levels are written directly, with no audio processed. The right output is above 0
        // dB, the range in which a clip lamp lights.
        processor.inputLevel[0] = -6.0f;
        processor.inputLevel[1] = -9.0f;
        processor.outputLevel[0] = -12.0f;
        processor.outputLevel[1] = 0.5f;
        if (time != nullptr)
        {
            auto* parameter = processor.parameters.getParameter (ParameterIds::time);
            // The result of textToValue is dereferenced unchecked, so a time text in the table has
            // to be one it can parse.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (*orvex::textToValue (orvex::Parameter::time, time)));
        }

        const auto snapshot = open.editor->createComponentSnapshot (open.editor->getLocalBounds(), true, 1.0f);
        EXPECT_EQ (snapshot.getWidth(), width);

        const auto file = folder.getChildFile (juce::String (name) + ".png");
        // FileOutputStream appends to an existing file, so the last run's picture has to go first.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (snapshot, stream));
    }
    storeWidthText ({});
}
