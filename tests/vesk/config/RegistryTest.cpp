/*
 * Tests how config names become ids, what info texts entries carry, and how the Registry finds
 * entries. hashName gives a 64-bit hash; idForName and the Config constructor reduce it to a
 * 31-bit id and turn a zero result into 1. The Registry iterates entries in the order they were
 * added, while lookup by name or id returns the entry added last. getFormalName and
 * applyControlInfo accept the null pointer returned for an unknown name.
 */
#include "vesk/config/Registry.h"
#include "helpers/ParamNames.h"
#include "vesk/config/NameHash.h"
#include "vesk/gui/ComponentInfo.h"

#include <gtest/gtest.h>

namespace
{
using namespace vesk::config;

struct HashCase
{
    const char* name;
    std::uint64_t hash;
    std::int32_t id;
};

// Lets gtest print a case as its quoted name instead of raw struct bytes.
void PrintTo (const HashCase& c, std::ostream* os)
{
    *os << '"' << c.name << '"';
}

class NameHash : public ::testing::TestWithParam<HashCase>
{
};

// Published FNV-1a 64 vectors ("", "a", "foobar") and values worked out separately.
TEST_P (NameHash, IsFnv1a64ReducedTo31BitsAndNeverZero)
{
    const auto c = GetParam();
    EXPECT_EQ (hashName (c.name), c.hash) << c.name;
    // The id keeps the hash's low 31 bits: "foobar" hashes to a value ending in 0x73967e8 plus bit
    // 30, which gives 0x773967e8 = 2000250856. The last case's low bits are all zero, so its id
    // becomes 1.
    EXPECT_EQ (idForName (c.name), c.id) << c.name;
    EXPECT_EQ (Config (c.name, 0, 0).id, c.id) << c.name;
}

INSTANTIATE_TEST_SUITE_P (Names,
                          NameHash,
                          ::testing::Values (HashCase{ "", 0xcbf29ce484222325ull, 69346085 },
                                             HashCase{ "a", 0xaf63dc4c8601ec8cull, 100789388 },
                                             HashCase{ "foobar", 0x85944171f73967e8ull, 2000250856 },
                                             HashCase{ "psco_open_preset", 0xca2aa57ef846fc9full, 2017918111 },
                                             HashCase{ "psco_save_preset", 0xab284a3e23e09b94ull, 601922452 },
                                             HashCase{ "psco_delete_preset", 0xabe0e868e56bd086ull, 1701564550 },
                                             HashCase{ "Gr\xc3\xbc\xc3\x9f"
                                                       "e",
                                                       0x20e72e11e324b0b8ull,
                                                       1663348920 },
                                             // Its low 31 bits are all zero.
                                             HashCase{ "zero-7433358799", 0x7bec107e80000000ull, 1 }),
                          test::NameFromPrintedParam());

//==============================================================================================
TEST (ConfigEntry, WithoutARecordCarriesThePlaceholderTexts)
{
    // Arguments after the name are the kind and the storage value. With no record, every text is a
    // placeholder.
    const Config entry ("psco_open_preset", 3, 2);
    const auto info = entry.getInfo();

    EXPECT_EQ (entry.kind, 3);
    EXPECT_EQ (entry.storage, 2);
    EXPECT_EQ (info.formalName, "Formal Name");
    EXPECT_EQ (info.category, "Unknown Category");
    EXPECT_EQ (info.description, "Description");
    EXPECT_EQ (info.defaultValue, "");
    EXPECT_EQ (info.extraValue, 0);
}

TEST (ConfigEntry, ControlKeepsFurtherTextsThatTheEntryRecordLeavesOut)
{
    const Control control ("c", 5, 6, ControlInfo{ "Formal", "Cat", "Desc", "7", 8, { "x", "y", "z" } });

    EXPECT_EQ (control.controlInfo.furtherTexts[2], "z");
    // getInfo gives blank further texts while keeping the extra value; only controlInfo holds the
    // further texts.
    EXPECT_EQ (control.getInfo().furtherTexts[0], "");
    EXPECT_EQ (control.getInfo().extraValue, 8);

    // makeControl fixes the kind at 1, the storage at 0 and the extra value at 0, and takes the
    // default from its last argument.
    const auto made = makeControl ("psco_next_preset", "Next Preset", "Presets", "Load the next preset.", "0");
    EXPECT_EQ (made->kind, 1);
    EXPECT_EQ (made->storage, 0);
    EXPECT_EQ (made->getInfo().formalName, "Next Preset");
    EXPECT_EQ (made->controlInfo.defaultValue, "0");
    EXPECT_EQ (made->controlInfo.extraValue, 0);
}

//==============================================================================================
TEST (Registry, LaterDuplicateIsFoundWhileIterationKeepsBoth)
{
    Registry registry;
    registry.add (makeControl ("psco_open_preset", "First", "", "", "0"));
    registry.add (makeControl ("psco_save_preset", "Save", "", "", "0"));
    registry.add (makeControl ("psco_open_preset", "Second", "", "", "0"));

    // Duplicates are counted in the size, and each is kept for iteration.
    ASSERT_EQ (registry.size(), 3u);
    EXPECT_EQ (getFormalName (registry.find ("psco_open_preset")), "Second");
    EXPECT_EQ (getFormalName (registry.findById (idForName ("psco_open_preset"))), "Second");
    EXPECT_EQ (getFormalName (registry.find ("psco_save_preset")), "Save") << "earlier entries stay indexed";

    std::vector<std::string> order;
    for (const auto& entry : registry)
        order.push_back (entry->formalName);

    EXPECT_EQ (order, (std::vector<std::string>{ "First", "Save", "Second" }));
}

TEST (Registry, UnknownNameGivesNoEntryAndAMovedRegistryKeepsItsIndex)
{
    Registry registry;
    // A null entry is not stored, so the size below counts only the real control.
    registry.add (nullptr);
    registry.add (makeControl ("psco_preset_list", "Preset List", "", "List of all the presets.", "0"));

    EXPECT_EQ (registry.find ("psco_missing"), nullptr);
    // getFormalName turns a missing entry into a fixed fallback text instead of failing.
    EXPECT_EQ (getFormalName (registry.find ("psco_missing")), "No Formal Name");

    // Moving the registry carries its name index along, so lookups work on the new object.
    const Registry moved (std::move (registry));
    ASSERT_NE (moved.find ("psco_preset_list"), nullptr);
    EXPECT_EQ (moved.size(), 1u);
}

TEST (Registry, ControlInfoNamesAndDescribesAComponent)
{
    Registry registry;
    registry.add (makeControl ("psco_next_preset", "Next Preset", "Presets", "Load the next preset.", "0"));

    juce::Component component;
    // The component takes the entry's name as its name and its formal name as its title. The
    // description becomes both its description and its help text.
    applyControlInfo (component, registry.find ("psco_next_preset"));

    EXPECT_EQ (component.getName(), "psco_next_preset");
    EXPECT_EQ (component.getTitle(), "Next Preset");
    EXPECT_EQ (component.getDescription(), "Load the next preset.");
    EXPECT_EQ (component.getHelpText(), "Load the next preset.");

    // A null entry leaves the component as it was.
    applyControlInfo (component, registry.find ("psco_missing"));
    EXPECT_EQ (component.getName(), "psco_next_preset");
}
} // namespace
