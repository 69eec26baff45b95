/*
 * Keeps a combo box in step with the preset manager, which holds the current preset's name and the
 * modified state. refresh rebuilds the list and the menu, and showCurrent copies the manager's
 * state into the selection and the mark. A user's choice leaves through onChoose as a position in
 * presets. The timer picks up changes the box is not told about, such as a parameter being moved.
 * presets stays empty until the first refresh.
 */
#include "editor/PresetBox.h"

namespace
{
constexpr int markCheckMilliseconds = 100;
const juce::String modifiedMark { " *" };
} // namespace

PresetBox::PresetBox (orvex::PresetManager& manager) : presetManager (manager)
{
    setJustificationType (juce::Justification::centred);
    setTextWhenNothingSelected ("NO PRESET SELECTED");
    setTextWhenNoChoicesAvailable ("NO PRESET FOUND");
    setEditableText (false);
    // Selecting with the arrow keys while the box has the focus loads, as the menu does.
    onChange = [this] {
        // showCurrent selects without a notification, so updating the display does not come back
        // here and load a preset.
        if (const auto position = getSelectedItemIndex(); position >= 0 && position != currentPosition() && onChoose)
            onChoose (position);
    };
    startTimer (markCheckMilliseconds);
}

// Headings and submenus carry no identifier; the entries are numbered in the
// order the menu shows them, which is also the order the arrows step through.
void PresetBox::refresh()
{
    presets = orvex::PresetManager::getAllPresets();
    clear (juce::dontSendNotification);
    // Old identifiers index the old list. Left set, this one would make showCurrent rename an item
    // of the new list.
    markedId = 0;

    auto& menu = *getRootMenu();
    const auto addGroup = [&] (bool factory) {
        juce::String category;
        juce::PopupMenu submenu;
        const auto closeCategory = [&] {
            if (category.isNotEmpty())
                menu.addSubMenu (category, submenu);
            submenu = {};
        };
        for (size_t i = 0; i < presets.size(); ++i)
        {
            const auto& entry = presets[i];
            // Entry 0 is added on its own above the headings, so the factory group leaves it out.
            if (entry.factory != factory || (factory && i == 0))
                continue;
            // A combo box takes identifier 0 as no selection, so position 0 becomes identifier 1.
            const auto id = static_cast<int> (i) + 1;
            if (entry.category.isEmpty())
            {
                menu.addItem (id, entry.name);
                continue;
            }
            // A change of category ends the submenu, so entries of one category must be adjacent
            // in the list to share one.
            if (entry.category != category)
            {
                closeCategory();
                category = entry.category;
            }
            submenu.addItem (id, entry.name);
        }
        closeCategory();
    };

    // front() needs at least one entry in the list.
    menu.addItem (1, presets.front().name);
    menu.addSectionHeader ("FACTORY PRESETS");
    addGroup (true);
    menu.addSeparator();
    menu.addSectionHeader ("USER PRESETS");
    addGroup (false);
    showCurrent();
}

int PresetBox::currentPosition() const
{
    // Presets are matched by name; the first of two equal names wins.
    const auto name = presetManager.getCurrentPresetName();
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == name)
            return static_cast<int> (i);
    return -1;
}

int PresetBox::positionToShow() const
{
    if (const auto position = currentPosition(); position >= 0)
        return position;
    return currentDeleted ? -1 : 0;
}

void PresetBox::showCurrent()
{
    if (currentPosition() >= 0)
        currentDeleted = false;
    const auto position = positionToShow();
    const auto modified = currentPosition() >= 0 && presetManager.isModified();

    // The old mark comes off before the new one goes on, and both before setSelectedId, which
    // copies the item's text into the box's label. For position 2, modified, item 3 gets the mark;
    // position -1 gives identifier 0, which selects nothing.
    if (markedId != 0)
        changeItemText (markedId, presets[(size_t) markedId - 1].name);
    markedId = modified ? position + 1 : 0;
    if (modified)
        changeItemText (markedId, presets[(size_t) position].name + modifiedMark);
    setSelectedId (position + 1, juce::dontSendNotification);
}

void PresetBox::showNothing()
{
    currentDeleted = true;
    showCurrent();
}

void PresetBox::timerCallback()
{
    const auto modified = currentPosition() >= 0 && presetManager.isModified();
    if (modified != (markedId != 0) || getSelectedId() != positionToShow() + 1)
        showCurrent();
}

juce::Label* PresetBox::textLabel() const
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

// As the framework's box shows its menu, except that every choice is reported,
// the entry already shown too: choosing it again reloads it.
void PresetBox::showPopup()
{
    // The ticks are set on a copy, so the box's own menu keeps its items unticked.
    auto menu = *getRootMenu();
    const auto selected = getSelectedId();
    for (juce::PopupMenu::MenuItemIterator item (menu, true); item.next();)
        if (item.getItem().itemID != 0)
            item.getItem().isTicked = item.getItem().itemID == selected;

    auto& looks = getLookAndFeel();
    menu.setLookAndFeel (&looks);
    auto* label = textLabel();
    jassert (label != nullptr);
    menu.showMenuAsync (looks.getOptionsForComboBoxPopupMenu (*this, *label),
                        [safeThis = SafePointer<PresetBox> (this)] (int result) {
                            if (safeThis == nullptr)
                                return;
                            // This also runs after a dismissal, whose result is 0; otherwise the
                            // box would still count its menu as open.
                            safeThis->hidePopup();
                            if (result > 0 && safeThis->onChoose)
                                safeThis->onChoose (result - 1);
                        });
}
