#include "presets/RestoredState.h"

#include <cmath>
#include <optional>

namespace orvex
{
namespace
{
// The whole value as one finite number; text with anything else around the
// number ("3dB", "nan", "", "1e999") is not one.
std::optional<double> finiteNumber (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        const auto number = static_cast<double> (value);
        return std::isfinite (number) ? std::optional<double> (number) : std::nullopt;
    }
    if (! value.isString())
        return std::nullopt;

    const auto text = value.toString().trim();
    if (! text.containsAnyOf ("0123456789"))
        return std::nullopt;

    auto cursor = text.getCharPointer();
    const auto number = juce::CharacterFunctions::readDoubleValue (cursor);
    if (! cursor.isEmpty() || ! std::isfinite (number))
        return std::nullopt;
    return number;
}
} // namespace

juce::ValueTree restorableState (const juce::XmlElement& document, const juce::AudioProcessorValueTreeState& parameters)
{
    const auto type = parameters.state.getType();
    if (! document.getTagName().equalsIgnoreCase (type.toString()))
        return {};

    juce::ValueTree restored (type);
    restored.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (document), nullptr);

    // The framework takes a parameter's value from any child whose "id" names
    // it, whatever the child's type, so every child is checked.
    static const juce::Identifier idProperty { "id" }, valueProperty { "value" };
    for (auto entry : restored)
    {
        if (! entry.hasProperty (valueProperty))
            continue;

        const auto id = entry.getProperty (idProperty).toString();
        auto* current = parameters.getRawParameterValue (id);
        if (current == nullptr)
            continue;

        const auto range = parameters.getParameterRange (id);
        const auto number = finiteNumber (entry.getProperty (valueProperty));
        const auto value = number ? static_cast<float> (juce::jlimit<double> (range.start, range.end, *number))
                                  : current->load();
        entry.setProperty (valueProperty, value, nullptr);
    }
    return restored;
}
} // namespace orvex
