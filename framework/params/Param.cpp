/*
 * Implements the parameter base: setValue is the single path that clamps, filters and stores a
 * value and then tells every listener. Editor edits with an undo manager go through
 * ModifyParamAction, whose perform and undo call setValue again with fromUndoRedo. MIDI values
 * enter through the subclass's fromNormalised. Lock, freeze and per-value texts are side state
 * with their own callbacks, and a locked parameter ignores every setValue.
 */
#include "framework/params/Param.h"

#include <cmath>

namespace skelda
{
    Param::ModifyParamAction::ModifyParamAction (Param& p, double newValueToUse, double oldValueToUse)
        : param (p), newValue (newValueToUse), oldValue (oldValueToUse)
    {
    }

    bool Param::ModifyParamAction::perform()
    {
        // With a null manager and fromUndoRedo, this call stores the value directly and records no
        // second action.
        param.setValue (fromUndoRedo, nullptr, newValue);
        return true;
    }

    bool Param::ModifyParamAction::undo()
    {
        param.setValue (fromUndoRedo, nullptr, oldValue);
        return true;
    }

    juce::UndoableAction* Param::ModifyParamAction::createCoalescedAction (juce::UndoableAction* nextAction)
    {
        // Merging keeps the first action's old value and the latest new value: edits 0 to 0.2 to
        // 0.5 become one action from 0 to 0.5, so one undo returns to 0.
        if (auto* next = dynamic_cast<ModifyParamAction*> (nextAction))
            if (&next->param == &param)
                return new ModifyParamAction (param, next->newValue, oldValue);

        return nullptr;
    }

    Param::Param (const juce::String& idToUse, const juce::String& nameToUse, const juce::String& unitToUse,
                  double minimumToUse, double maximumToUse, double intervalToUse, double defaultToUse,
                  double initialValue, Kind kindToUse)
        : id (idToUse), name (nameToUse), unit (unitToUse), minimum (minimumToUse), maximum (maximumToUse),
          interval (intervalToUse), range (maximumToUse - minimumToUse), defaultValue (defaultToUse),
          kind (kindToUse), value (initialValue)
    {
    }

    Param::~Param() = default;

    void Param::setValueFromMidi (int controllerValue, int notificationType)
    {
        if (notificationType == fromEditor && ! meta)
            return;

        // Controller 64 becomes 64/127, about 0.504, before the subclass mapping; for ParamInt
        // over 0..10 that gives 5.04, rounded to 5.
        setValue (notificationType, nullptr, fromNormalised (controllerValue / 127.0));
    }

    void Param::setValue (int notificationType, juce::UndoManager* undoManager, double x)
    {
        if (locked)
            return;

        // Held at the precision states store and hosts automate (float), so that a value saved, restored and saved
        // again writes the same text.
        x = juce::jlimit (juce::jmin (minimum, maximum), juce::jmax (minimum, maximum), static_cast<double> (static_cast<float> (x)));

        // Changes within a quarter step are dropped: with interval 1, a move from 3 to 3.2 is
        // ignored. With interval 0, only an identical value is dropped.
        if (std::abs (value.load() - x) <= interval * 0.25)
            return;

        if (undoManager != nullptr && (notificationType == fromEditor || notificationType > fromState))
        {
            const auto old = value.load();
            // Store and notify first through the direct path, then hand the action over. Its
            // perform sets the same value again, which the quarter-step check drops, so listeners
            // hear it once. old is read before this call for the same reason.
            setValue (notificationType, nullptr, x);
            undoManager->perform (new ModifyParamAction (*this, x, old));
            return;
        }

        value.exchange (x);
        const auto normalised = toNormalised (x);

        listeners.call ([&] (Listener& l) { l.paramChanged (this, notificationType, x, normalised); });
    }

    void Param::addListener (Listener* listener)
    {
        jassert (listener != nullptr);
        // Adding a listener twice is not an error, and it still gets the initial callback below; a
        // full list asserts and skips that callback.
        if (! listeners.contains (listener) && ! listeners.add (listener))
        {
            jassertfalse; // more listeners than the list holds
            return;
        }

        const auto v = value.load();
        // A new listener hears the current value at once, as fromState.
        listener->paramChanged (this, fromState, v, toNormalised (v));
    }

    void Param::removeListener (Listener* listener)
    {
        listeners.remove (listener);
    }

    void Param::setSkewForCentre (double centre)
    {
        // Chooses skew so that centre normalises to 0.5: over 20..20000 with centre 1000, p is
        // about 0.049 and skew is ln 0.5 / ln 0.049, about 0.23. An empty or inverted range leaves
        // skew unchanged.
        if (minimum < maximum)
            skew = std::log (0.5) / std::log ((centre - minimum) / range);
    }

    void Param::setValueText (int key, const juce::String& text)
    {
        valueTexts.set (key, text);
    }

    juce::String Param::findValueText (int key) const
    {
        return valueTexts.contains (key) ? valueTexts[key] : juce::String();
    }

    juce::String Param::getDisplayText (double v, int maximumLength) const
    {
        // Texts are keyed by the rounded value: 2.4 looks up key 2, and 2.6 looks up key 3.
        const auto text = findValueText (static_cast<int> (std::nearbyint (v)));
        return text.isNotEmpty() ? text : getText (static_cast<float> (v), maximumLength);
    }

    void Param::setFrozen (bool shouldBeFrozen)
    {
        if (frozen == shouldBeFrozen)
            return;

        frozen = shouldBeFrozen;

        listeners.call ([this] (Listener& l) { l.paramFrozenChanged (this, frozen); });
    }

    void Param::setFreezable (bool canBeFrozen)
    {
        // Unfreezes first, so listeners hear the change before the parameter stops being
        // freezable.
        if (! canBeFrozen && frozen)
            setFrozen (false);

        freezable = canBeFrozen;
    }

    void Param::setLocked (bool shouldBeLocked)
    {
        if (locked == shouldBeLocked)
            return;

        locked = shouldBeLocked;

        listeners.call ([this] (Listener& l) { l.paramLockChanged (this, locked); });
    }

    juce::String Param::withTwoDecimals (double v)
    {
        // Pads to at least two decimals: "3" becomes "3." and then "3.00", and "1.5" becomes
        // "1.50".
        auto text = juce::String (v, 2);

        if (! text.containsChar ('.'))
            text << '.';

        while (text.length() - text.indexOfChar ('.') - 1 < 2)
            text << '0';

        return text;
    }
}
