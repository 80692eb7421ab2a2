/*
 * Builds a drawable button from one path in three fills. The caller gets ownership, while the
 * parent shows the button.
 */
#include "framework/gui/widgets/PathButtonFactory.h"

#include "framework/lookandfeel/SkeldaColourIds.h"

namespace skelda
{
    namespace
    {
        std::unique_ptr<juce::DrawablePath> makeFilledPath (const juce::Path& path, juce::Colour colour)
        {
            auto drawable = std::make_unique<juce::DrawablePath>();
            drawable->setPath (path);
            drawable->setFill (colour);
            return drawable;
        }
    }

    std::unique_ptr<AnimatedDrawableButton> makePathButton (const juce::Path& path, juce::Colour normalColour, juce::Component& parent, const juce::String& name)
    {
        // DrawableButton::setImages keeps copies of these drawables, so the locals may die at
        // return.
        const auto normal = makeFilledPath (path, normalColour);
        const auto over = makeFilledPath (path, parent.findColour (juce::TextButton::buttonOnColourId));
        const auto down = makeFilledPath (path, parent.findColour (colourIds::headerBackground));

        auto button = std::make_unique<AnimatedDrawableButton> (name, juce::DrawableButton::ImageFitted);
        // The down fill also serves as the toggled-on image.
        button->setImages (normal.get(), over.get(), down.get(), nullptr, down.get());
        button->getAnimator().attachTo (button.get(), 180, false);
        // Hover appears in 90 ms, while every other phase, fading out included, takes 180 ms.
        button->getAnimator().setPhaseDuration (ComponentMouseAnimator::enter, 90);
        button->setTriggeredOnMouseDown (true);
        parent.addAndMakeVisible (*button);
        return button;
    }
} // namespace skelda
