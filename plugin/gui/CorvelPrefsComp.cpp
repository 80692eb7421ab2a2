/*
 * Builds the preferences panel: language, default and current theme, each as a titled row, plus a
 * notice shown after a language change and three option toggles. Each control starts from the
 * editor's or the localisation manager's current value without sending a notification, and later
 * changes go back through comboBoxChanged and buttonClicked to the editor. Layout is computed as
 * plain rectangles by the static layout functions, so resized only places components and then
 * shrinks label fonts with fitText through a "fontScale" property. FittingComboBox does the same
 * for its own text, sized for its longest item.
 */
#include "plugin/gui/CorvelPrefsComp.h"

#include "plugin/gui/CorvelEditor.h"

namespace nv::corvel
{
    namespace
    {
        // Item ids for the two theme boxes; ids start at 1 because ComboBox uses 0 for no
        // selection.
        constexpr int darkId = 1, lightId = 2;
        constexpr int toggleAnimationMs = 120;

        // Shrinks a label's font below its usual size, never above it, until the longest of these texts fits its width.
        void fitText (juce::Label& label, const juce::StringArray& texts, double usualScale = 1.0)
        {
            // The property is reset to usualScale first, so a label that has grown wide enough
            // returns to its usual size.
            auto& props = label.getProperties();
            props.set ("fontScale", usualScale);
            const auto font = label.getLookAndFeel().getLabelFont (label);
            // Width available for text is the label's bounds minus its border.
            const auto width = (float) label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth();
            auto widest = 0.0f;

            for (const auto& t : texts)
                widest = juce::jmax (widest, font.getStringWidthFloat (t));

            // Example: usualScale 1, width 100, widest text 125 gives 0.98 * 100 / 125 = 0.784;
            // the 0.98 leaves a little slack so the text does not touch the edge.
            if (widest > width && widest > 0.0f)
                props.set ("fontScale", usualScale * 0.98 * juce::jmax (0.0f, width) / widest);

            label.repaint();
        }

        // The combo box shows its text in a child Label; this returns the first such child, or
        // null when there is none, which the caller checks.
        juce::Label* textOf (juce::ComboBox& box)
        {
            for (auto* child : box.getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    return label;

            return nullptr;
        }

        juce::StringArray itemsOf (const juce::ComboBox& box)
        {
            juce::StringArray items;

            for (int i = 0; i < box.getNumItems(); ++i)
                items.add (box.getItemText (i));

            return items;
        }
    } // namespace

    //==============================================================================
    CorvelPrefsComp::SettingComp::SettingComp (const juce::String& titleText, juce::Component& c, float factor)
        : control (c), widthFactor (factor)
    {
        title.setText (titleText, juce::dontSendNotification);
        title.setEditable (false);
        title.setJustificationType (juce::Justification::centredRight);
        title.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (title);
        addAndMakeVisible (control);
    }

    CorvelPrefsComp::SettingComp::Bounds CorvelPrefsComp::SettingComp::layout (int w, int h, float factor)
    {
        // m is the share of width given to the control side and g the gap before the control: with
        // w 400, h 40, factor 0.5, m is 200 and g is 20.
        const auto m = juce::jmin ((int) (factor * (float) w), w);
        const auto g = juce::jmin (h / 2, m);
        // Continuing that example, the title spans 0 to 200 and the control starts at 220 with
        // width min(90, 180) = 90.
        return { { 0, 0, w - m, h }, { w - m + g, 0, juce::jmin ((int) ((float) (m - g) * factor), m - g), h } };
    }

    void CorvelPrefsComp::SettingComp::resized()
    {
        const auto b = layout (getWidth(), getHeight(), widthFactor);
        title.setBounds (b.title);
        control.setBounds (b.control);
    }

    void CorvelPrefsComp::FittingComboBox::resized()
    {
        // The base class lays out its child label first, so fitText measures against that label's
        // final width.
        skelda::ExtendedComboBox::resized();

        if (auto* text = textOf (*this))
            fitText (*text, itemsOf (*this));
    }

    //==============================================================================
    CorvelPrefsComp::Layout CorvelPrefsComp::layout (int w, int h)
    {
        // b is the unit row height, 10% of the height, c a quarter of it used as margin, s b
        // rounded down to an even number.
        const auto b = juce::roundToInt (0.1 * h);
        const auto c = b / 4;
        const auto s = 2 * (b / 2);
        const auto e = juce::jmax (0, w - 2 * c);
        // rest is the height still free inside the margins; gap and row take from it and never
        // below zero, so on a small panel the bottom rows shrink to zero height rather than run
        // off the panel.
        auto rest = juce::jmax (0, h - 2 * c);
        auto y = c;

        const auto gap = [&] (int height) {
            const auto taken = juce::jmin (height, rest);
            y += taken;
            rest -= taken;
        };

        const auto row = [&] (int height) {
            const juce::Rectangle<int> r (c, y, e, juce::jmin (height, rest));
            gap (height);
            return r;
        };

        Layout l;
        // For a height of 400: b = 40, c = 10, and after this gap, language sits at y 50, notice
        // at 90 with height 28, default theme at 138, current theme at 188 and the first switch at
        // 268.
        gap (s);
        l.language = row (b);
        l.notice = row (juce::roundToInt (0.7 * b));
        gap (b / 2);
        l.defaultTheme = row (b);
        gap (c);
        l.currentTheme = row (b);
        gap (s);
        // The switches stand as one list, row under row; where the rounded row height leaves too little room, the
        // last two share what remains, and a toggle draws its box and text to its height.
        const auto indent = (int) (0.1 * e);
        l.checkVersion = row (b).withTrimmedLeft (indent);
        // In that example rest is 82 here, so lastRows = min(40, 41) = 40 and the last switch ends
        // at y 388.
        const auto lastRows = juce::jmin (b, rest / 2);
        l.hiRes = row (lastRows).withTrimmedLeft (indent);
        l.showRinging = row (lastRows).withTrimmedLeft (indent);
        return l;
    }

    const juce::StringArray& CorvelPrefsComp::languageNames()
    {
        // Names are given as UTF-8 bytes so they come out right whatever the source file's
        // encoding; their order sets the item ids 1 to 4 in the language box.
        static const juce::StringArray names { juce::String ("English"), juce::String::fromUTF8 ("Espa\xc3\xb1ol"),
                                               juce::String::fromUTF8 ("Fran\xc3\xa7"
                                                                       "ais"),
                                               juce::String::fromUTF8 ("Portugu\xc3\xaas (br)") };
        return names;
    }

    juce::String CorvelPrefsComp::codeForLanguageName (const juce::String& name)
    {
        const auto lower = name.toLowerCase();
        // The code is the name's first two letters in lower case, so "English" gives "en", except
        // that any name starting with "port" gives "pt".
        return lower.startsWith ("port") ? "pt" : lower.substring (0, 2);
    }

    juce::String CorvelPrefsComp::noticeFor (const juce::String& code)
    {
        if (code == "es")
            return juce::CharPointer_UTF8 ("El idioma cambiar\xc3\xa1 cuando se reinicie Corvel");
        if (code == "fr")
            return juce::CharPointer_UTF8 ("La langue sera mise \xc3\xa0 jour \xc3\xa0 la prochaine ouverture de Corvel");
        if (code == "pt")
            return juce::CharPointer_UTF8 ("O idioma ser\xc3\xa1 alterado quando Corvel for reiniciado");

        // Any code without its own notice, including "en", gets this English text.
        return "The language will change when Corvel will be restarted";
    }

    //==============================================================================
    CorvelPrefsComp::CorvelPrefsComp (CorvelEditor& e)
        : editor (e),
          defaultThemeRow (TRANS ("Default theme") + ":", defaultThemeBox),
          currentThemeRow (TRANS ("Current theme") + ":", currentThemeBox),
          languageRow (TRANS ("Language") + ":", languageBox)
    {
        setName ("preferencesPanel");

        for (auto* row : { &languageRow, &defaultThemeRow, &currentThemeRow })
            addAndMakeVisible (row);

        notice.setName ("languageNotice");
        notice.setJustificationType (juce::Justification::centredBottom);
        notice.setFont (juce::Font (12.0f));
        notice.setInterceptsMouseClicks (false, false);
        addChildComponent (notice);

        for (auto* box : { &defaultThemeBox, &currentThemeBox })
        {
            box->addItem (TRANS ("Dark"), darkId);
            box->addItem (TRANS ("Light"), lightId);
            box->addListener (this);
        }

        // Initial selections use dontSendNotification so that building the panel does not call
        // back into the editor's setters.
        defaultThemeBox.setSelectedId (editor.getDefaultTheme() == CorvelEditor::Theme::dark ? darkId : lightId, juce::dontSendNotification);
        currentThemeBox.setSelectedId (editor.getTheme() == CorvelEditor::Theme::dark ? darkId : lightId, juce::dontSendNotification);

        languageBox.addItemList (languageNames(), 1);
        languageBox.addListener (this);
        const auto code = editor.getPluginProcessor().getLocalisedStringsManager().getLanguage();

        // When no listed name maps to the stored code, no item is selected and the box's selected
        // id stays 0.
        for (int i = 0; i < languageNames().size(); ++i)
            if (codeForLanguageName (languageNames()[i]) == code)
                languageBox.setSelectedId (i + 1, juce::dontSendNotification);

        setUpToggle (checkVersionToggle, "checkVersionToggle", TRANS ("Automatically check for new versions"), editor.getCheckVersionOnStartup());
        setUpToggle (hiResToggle, "hiResToggle", TRANS ("Use the hi-res interface"), editor.isHiResInterfaceAllowed());
        setUpToggle (showRingingToggle, "showRingingToggle", TRANS ("Show the resonators ringing"), editor.isShowingRinging());
    }

    CorvelPrefsComp::~CorvelPrefsComp()
    {
        // Every listener added by the constructor and setUpToggle is removed here.
        for (auto* box : { &defaultThemeBox, &currentThemeBox, &languageBox })
            box->removeListener (this);

        for (auto* toggle : { &checkVersionToggle, &hiResToggle, &showRingingToggle })
            toggle->removeListener (this);
    }

    void CorvelPrefsComp::setUpToggle (Toggle& toggle, const juce::String& name, const juce::String& text, bool state)
    {
        toggle.setName (name);
        // The leading space keeps the text apart from the toggle's box.
        toggle.setButtonText (" " + text);
        toggle.setToggleState (state, juce::dontSendNotification);
        toggle.addListener (this);
        // The toggle's animator is attached with a 120 ms duration.
        toggle.getAnimator().attachTo (&toggle, toggleAnimationMs, false);
        addAndMakeVisible (toggle);
    }

    void CorvelPrefsComp::resized()
    {
        const auto l = layout (getWidth(), getHeight());
        languageRow.setBounds (l.language);
        notice.setBounds (l.notice);
        defaultThemeRow.setBounds (l.defaultTheme);
        currentThemeRow.setBounds (l.currentTheme);
        checkVersionToggle.setBounds (l.checkVersion);
        hiResToggle.setBounds (l.hiRes);
        showRingingToggle.setBounds (l.showRinging);

        // Text 12 pixels high, unless the row is lower than that.
        const auto noticeHeight = (double) juce::jmax (1, l.notice.getHeight());
        // The scale is min(12, H) / (0.7 H) for a row height H: at 28 pixels it is 12 / 19.6,
        // about 0.61, and at 10 pixels 10 / 7, about 1.43.
        fitText (notice, { notice.getText() }, juce::jmin (12.0, noticeHeight) / (0.7 * noticeHeight));

        // The rows' titles share one size, as do the boxes' texts: the smallest that lets every one fit.
        juce::Array<juce::Label*> titles { &languageRow.getTitle(), &defaultThemeRow.getTitle(), &currentThemeRow.getTitle() };
        // Only the first title's width is measured; its scale is then copied so all three titles
        // share one size.
        fitText (*titles[0], { titles[0]->getText(), titles[1]->getText(), titles[2]->getText() });

        for (auto* title : titles)
            title->getProperties().set ("fontScale", titles[0]->getProperties()["fontScale"]);
    }

    void CorvelPrefsComp::comboBoxChanged (juce::ComboBox* box)
    {
        if (box == &defaultThemeBox)
        {
            editor.setDefaultTheme (defaultThemeBox.getSelectedId() == darkId ? CorvelEditor::Theme::dark : CorvelEditor::Theme::light);
        }
        else if (box == &currentThemeBox)
        {
            editor.setTheme (currentThemeBox.getSelectedId() == darkId ? CorvelEditor::Theme::dark : CorvelEditor::Theme::light);
        }
        else if (box == &languageBox && languageBox.getSelectedId() > 0)
        {
            const auto code = codeForLanguageName (languageBox.getText());
            // Stored for the next opening; texts already built keep their language until then.
            editor.getPluginProcessor().getLocalisedStringsManager().setLanguage (code);
            notice.setText (noticeFor (code), juce::dontSendNotification);
            notice.setVisible (true);
            // Relaying out runs fitText again, sizing the newly set and shown notice text to its
            // row.
            resized();
        }
    }

    void CorvelPrefsComp::buttonClicked (juce::Button* button)
    {
        // The state read here is already the toggled one, and each toggle forwards it to its
        // matching editor setter.
        const auto on = button->getToggleState();

        if (button == &checkVersionToggle)
            editor.setCheckVersionOnStartup (on);
        else if (button == &hiResToggle)
            editor.setHiResInterfaceAllowed (on);
        else if (button == &showRingingToggle)
            editor.setShowRinging (on);
    }
} // namespace nv::corvel
