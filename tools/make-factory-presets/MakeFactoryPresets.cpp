// Writes the factory presets into a folder, one subfolder per group:
//
//     wendrel-make-presets <output folder>
//
// Each patch is built on a fresh processor and saved by the code the preset
// bar's Save button uses (vesk::PresetFiles), so the files are exactly what it
// writes. Like the plug-in, each processor makes sure the user preset folder in
// the documents folder exists.
//
//     wendrel-make-presets --lv2 <factory folder> <LV2 bundle folder> <plug-in
//     URI>
//
// Writes the bank of preset files as LV2 presets: presets.ttl into the bundle,
// and the entries for the bundle's manifest to standard output. Each state is
// what the preset bar leaves behind after loading the file.
//
//     wendrel-make-presets --vst3 <factory folder> <output folder>
//     <manufacturer code> <plug-in code>
//
// Writes the same bank as VST3 preset files, <output folder>/<name>.vstpreset, for the user's
// VST3 preset folder. The files sit side by side, without the banks' folders: hosts such as
// Ardour look only in the plug-in's folder itself (the names are unique across the banks).

#include "FactoryBank.h"
#include "FactoryPatches.h"
#include "Lv2PresetTurtle.h"
#include "Vst3PresetFile.h"

#include "vesk/files/AtomicFileWriter.h"
#include "vesk/presets/PresetFiles.h"

#include <iostream>

namespace
{
bool writePatch (const presets::FactoryPatch& patch, const juce::File& outputFolder)
{
    tap::TapDelayProcessor processor;
    presets::PatchBuilder builder (processor);
    patch.build (builder);

    const auto folder = outputFolder.getChildFile (patch.folder);

    if (!folder.createDirectory().wasOk())
        return false;

    // Written whole or not at all; the factory files are this tool's to replace.
    vesk::PresetFiles files (processor.getPresetManager());
    const auto target = files.targetFor (folder.getChildFile (patch.name));
    return target.refusal.isEmpty() && files.write (target.file).isEmpty();
}

juce::File argumentFile (const char* argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argument));
}

int writeLv2Presets (const juce::File& factoryFolder, const juce::File& bundle, const juce::String& pluginUri)
{
    juce::String error;
    const auto bank = presets::readFactoryBank (factoryFolder, error);

    if (bank.empty())
    {
        std::cerr << "wendrel-make-presets: " << error << "\n";
        return 1;
    }

    const auto text = presets::Lv2PresetTurtle::makePresetsFile (bank, pluginUri);
    const auto target = bundle.getChildFile ("presets.ttl");

    if (const auto written = vesk::AtomicFileWriter::write (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
        !written)
    {
        std::cerr << "wendrel-make-presets: cannot write " << target.getFullPathName() << ": " << written.error << "\n";
        return 1;
    }

    std::cout << presets::Lv2PresetTurtle::makeManifestEntries (bank, pluginUri);
    return 0;
}
int writeVst3Presets (const juce::File& factoryFolder,
                      const juce::File& outputFolder,
                      const juce::String& manufacturerCode,
                      const juce::String& pluginCode)
{
    juce::String error;
    const auto bank = presets::readFactoryBank (factoryFolder, error);

    if (bank.empty() || manufacturerCode.length() != 4 || pluginCode.length() != 4)
    {
        std::cerr << "wendrel-make-presets: " << (error.isNotEmpty() ? error : "codes have four characters") << "\n";
        return 1;
    }

    const auto classId = presets::Vst3PresetFile::getComponentClassId (manufacturerCode, pluginCode);

    for (const auto& preset : bank)
    {
        const auto target = outputFolder.getChildFile (preset.name + ".vstpreset");
        const auto data = presets::Vst3PresetFile::make (preset.state, classId);

        if (const auto written = vesk::AtomicFileWriter::write (target, data.getData(), data.getSize()); !written)
        {
            std::cerr << "wendrel-make-presets: cannot write " << target.getFullPathName() << ": " << written.error
                      << "\n";
            return 1;
        }
    }

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const auto lv2 = argc == 5 && juce::String (argv[1]) == "--lv2";
    const auto vst3 = argc == 6 && juce::String (argv[1]) == "--vst3";

    if (argc != 2 && !lv2 && !vst3)
    {
        std::cerr << "usage: wendrel-make-presets <output folder>\n"
                     "       wendrel-make-presets --lv2 <factory folder> <LV2 "
                     "bundle folder> <plug-in URI>\n"
                     "       wendrel-make-presets --vst3 <factory folder> <output "
                     "folder> <manufacturer code> "
                     "<plug-in code>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;

    if (lv2)
        return writeLv2Presets (argumentFile (argv[2]), argumentFile (argv[3]), argv[4]);

    if (vst3)
        return writeVst3Presets (argumentFile (argv[2]), argumentFile (argv[3]), argv[4], argv[5]);

    const auto outputFolder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));
    int failures = 0;

    for (const auto& patch : presets::getFactoryPatches())
    {
        const auto ok = writePatch (patch, outputFolder);
        failures += ok ? 0 : 1;
        std::cout << (ok ? "wrote " : "FAILED ") << patch.folder << "/" << patch.name << ": " << patch.summary << "\n";
    }

    return failures == 0 ? 0 : 1;
}
