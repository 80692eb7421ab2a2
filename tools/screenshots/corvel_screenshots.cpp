// Writes the editor in both themes at its smallest, default and largest sizes as PNG files.
#include "plugin/gui/CorvelEditor.h"
#include "processor/CorvelProcessor.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: corvel_screenshots FOLDER\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI gui;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (! folder.createDirectory())
    {
        std::cerr << "corvel_screenshots: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    CorvelProcessor processor;
    struct Size
    {
        const char* name;
        int width, height;
    };

    for (const auto& theme : { std::pair { "dark", true }, std::pair { "light", false } })
    {
        for (const auto& size : { Size { "minimum", 300, 314 }, Size { "default", 640, 670 }, Size { "maximum", 956, 1000 } })
        {
            std::unique_ptr<CorvelEditor> editor (dynamic_cast<CorvelEditor*> (processor.createEditor()));
            editor->setTheme (theme.second);
            editor->setSize (size.width, size.height);
            const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
            const auto file = folder.getChildFile (juce::String (theme.first) + "-" + size.name + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);

            if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
            {
                std::cerr << "corvel_screenshots: cannot write " << file.getFullPathName() << "\n";
                return 1;
            }

            std::cout << file.getFullPathName() << " " << image.getWidth() << "x" << image.getHeight() << "\n";
        }
    }

    return 0;
}
