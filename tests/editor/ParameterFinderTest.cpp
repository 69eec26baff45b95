// The host's question which parameter lies under the mouse, asked the way a
// VST3 host asks it: the built module's factory makes the processor component
// and its edit controller, the controller makes the editor view, and the view
// is queried for Vst::IParameterFinder.
#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstplugview.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <optional>

namespace
{
using namespace Steinberg;

// Asks an object for another of its interfaces. A null object or a refused request gives nullptr;
// on success queryInterface has added a reference, which the caller must release.
template <typename Interface>
Interface* query (FUnknown* object)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;
    return static_cast<Interface*> (result);
}

juce::File settingsFile()
{
    return juce::File ("~/Quillmar Audio/Orvex Plate/Orvex Plate.settings");
}

// The module opened the way a host opens it, with a connected component and
// controller; everything is released in reverse order.
struct Module
{
    // Works through the steps in order and returns at the first that fails. The members not
    // reached stay null, and the destructor still runs and undoes whatever was obtained.
    Module()
    {
        // RTLD_NOW resolves every function symbol here, so a module with a missing one fails at
        // loading and not in the middle of the test.
        library = dlopen (ORVEX_VST3_BINARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        using Entry = bool (*) (void*);
        // The entry function is given the dlopen handle. Its answer is kept so that the destructor
        // calls ModuleExit only after a successful entry.
        if (auto entry = reinterpret_cast<Entry> (dlsym (library, "ModuleEntry")))
            entered = entry (library);
        using GetFactory = IPluginFactory* (*) ();
        if (auto getFactory = reinterpret_cast<GetFactory> (dlsym (library, "GetPluginFactory")))
            factory = getFactory();
        if (factory == nullptr)
            return;

        // A factory may list several classes; the scan skips those of other categories and ends as
        // soon as a component has been created.
        for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            PClassInfo info;
            if (factory->getClassInfo (i, &info) == kResultOk && std::string (info.category) == "Audio Module Class")
                factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
        }
        if (component == nullptr || component->initialize (nullptr) != kResultOk)
            return;

        // The component itself names the class of its controller, which the same factory then
        // creates as a separate object.
        TUID controllerId {};
        if (component->getControllerClassId (controllerId) != kResultOk
            || factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) != kResultOk
            || controller->initialize (nullptr) != kResultOk)
            return;

        componentPoint = query<Vst::IConnectionPoint> (component);
        controllerPoint = query<Vst::IConnectionPoint> (controller);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            // Each side is told about the other, so messages can pass in both directions. The
            // destructor disconnects under the same condition.
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
    }

    ~Module()
    {
        if (view != nullptr)
            view->release();
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        // These are the extra references that query() took. They are released one by one, since
        // one point may exist without the other.
        for (FUnknown* point : { static_cast<FUnknown*> (componentPoint), static_cast<FUnknown*> (controllerPoint) })
            if (point != nullptr)
                point->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        // The release runs code inside the module, so it has to come before ModuleExit and
        // dlclose.
        if (factory != nullptr)
            factory->release();
        if (entered)
            if (auto exit = reinterpret_cast<bool (*)()> (dlsym (library, "ModuleExit")))
                exit();
        if (library != nullptr)
            dlclose (library);
    }

    // The host's parameter ID of the parameter titled `title`.
    std::optional<Vst::ParamID> parameterId (const juce::String& title) const
    {
        // Goes through the controller's parameters by index and returns the ID of the first whose
        // title matches exactly, or nullopt. The controller must not be null.
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            // VST3 titles are UTF-16, hence the cast to JUCE's UTF-16 pointer before comparing.
            if (controller->getParameterInfo (i, info) == kResultOk
                && juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title))) == title)
                return info.id;
        }
        return std::nullopt;
    }

    void* library = nullptr;
    bool entered = false;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    // Set by the test, not by the constructor; the destructor releases it before the controller
    // that made it.
    IPlugView* view = nullptr;
};
} // namespace

TEST (ParameterFinder, TheViewReportsTheParameterUnderTheMouse)
{
    settingsFile().deleteFile(); // the editor opens at its default size, 1018 x 568

    Module module;
    ASSERT_NE (module.controller, nullptr);
    module.view = module.controller->createView (Vst::ViewType::kEditor);
    ASSERT_NE (module.view, nullptr);
    ViewRect size {};
    ASSERT_EQ (module.view->getSize (&size), kResultOk);
    // The scale used below holds only at this width; at another, the points would land elsewhere
    // on the artwork.
    ASSERT_EQ (size.getWidth(), 1018);

    auto* finder = query<Vst::IParameterFinder> (module.view);
    ASSERT_NE (finder, nullptr);

    // Points of the artwork's 1826 x 1018 canvas, which the view shows at 1018 / 1826.
    const struct
    {
        const char* what;
        double x, y;
        const char* parameter; // nullptr: no parameter there
    } cases[] = {
        { "Drive knob", 913, 714, "Drive" },
        { "Mix knob", 913, 448, "Mix" },
        { "Time selector", 339, 560, "Time" },
        { "Output Gain knob", 1298, 934, "Output Gain" },
        { "Bypass button", 173, 116, nullptr },
        { "Modulate button", 332, 116, nullptr },
        { "bare background", 40, 400, nullptr },
        { "outside the view", 9000, 9000, nullptr },
    };
    const double scale = 1018.0 / 1826.0;
    for (const auto& c : cases)
    {
        // Set afresh for each case, so an ID found for an earlier point cannot satisfy a later
        // comparison.
        Vst::ParamID found = 0xffffffff;
        // Adding 0.5 aims at the centre of the canvas pixel. The Drive knob's (913, 714) becomes
        // 913.5 * 0.5575 = 509.3 and 714.5 * 0.5575 = 398.3, so the view is asked about (509,
        // 398).
        const auto result = finder->findParameter ((int32) std::lround ((c.x + 0.5) * scale), (int32) std::lround ((c.y + 0.5) * scale), found);
        if (c.parameter == nullptr)
        {
            // Any result other than kResultOk will do here, and the ID is not looked at.
            EXPECT_NE (result, kResultOk) << c.what;
            continue;
        }
        // The expected ID is looked up by title in the controller, so the table needs no numeric
        // IDs.
        const auto expected = module.parameterId (c.parameter);
        ASSERT_TRUE (expected.has_value()) << c.parameter;
        EXPECT_EQ (result, kResultOk) << c.what;
        EXPECT_EQ (found, *expected) << c.what;
    }
    // Gives back the reference from query() while the module is still loaded; `module` is
    // destroyed only at the end of the scope.
    finder->release();
}
