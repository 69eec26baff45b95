// The BinaryData module: names, sizes, bytes, order and the two lookups.
#include "ExpectedBank.h"
#include "IrAnalysis.h"
#include "catalogue/ResourceNames.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace irtest;

TEST (BinaryData, HoldsTheImpulseResponsesLastInBankOrderByteForByte)
{
    // The impulse responses take the last 35 places of the list, so their start is counted from
    // the end: with 50 entries it would be 50 - 35 = 15. Images or fonts added in front of them
    // therefore need no change here.
    const int first = BinaryData::namedResourceListSize - 35;
    // A negative start would index before the arrays, so the test has to stop here.
    ASSERT_GE (first, 0);

    for (int i = 0; i < 35; ++i)
    {
        const auto& expected = expectedBank()[(size_t) i];
        SCOPED_TRACE (expected.fileName);
        EXPECT_STREQ (BinaryData::namedResourceList[first + i], expected.resourceName);
        EXPECT_STREQ (BinaryData::originalFilenames[first + i], expected.fileName);

        // A lookup that leaves the size untouched fails below, as -1 cast to size_t matches no
        // real file size.
        int size = -1;
        const char* data = BinaryData::getNamedResource (expected.resourceName, size);
        ASSERT_NE (data, nullptr);
        const auto file = readFileBytes (builtIrPath (expected.fileName));
        // Unequal sizes end the test before memcmp could read past the shorter block.
        ASSERT_EQ ((size_t) size, file.size());
        EXPECT_EQ (std::memcmp (data, file.data(), file.size()), 0);
    }
}

TEST (BinaryData, PutsImagesByFileNameThenFontsBeforeTheImpulseResponses)
{
    // The length test has to come first: for a name shorter than the tail the subtraction would
    // wrap round and compare would throw.
    auto endsWith = [] (const std::string& s, const char* tail)
    { return s.size() >= std::strlen (tail) && s.compare (s.size() - std::strlen (tail), std::string::npos, tail) == 0; };

    std::string previousImage;
    bool fontSeen = false;
    for (int i = 0; i < BinaryData::namedResourceListSize - 35; ++i)
    {
        const std::string file = BinaryData::originalFilenames[i];
        if (endsWith (file, ".png"))
        {
            EXPECT_FALSE (fontSeen) << file;
            // The strict comparison also rejects two images of the same name. It goes by character
            // codes, so capitals sort before small letters.
            EXPECT_LT (previousImage, file);
            previousImage = file;
        }
        else
        {
            EXPECT_TRUE (endsWith (file, ".ttf")) << file;
            fontSeen = true;
        }
    }
}

TEST (BinaryData, NamedPointersAndSizesAgreeWithTheLookup)
{
    int size = 0;
    // Both sides are char pointers, so this compares addresses: the lookup has to return the named
    // array itself, not an equal copy.
    EXPECT_EQ (BinaryData::getNamedResource ("EMT_1_sec_wav", size), BinaryData::EMT_1_sec_wav);
    EXPECT_EQ (size, BinaryData::EMT_1_sec_wavSize);
    EXPECT_EQ (BinaryData::getNamedResource ("Stretched__Black_2_5_sec_wav", size), BinaryData::Stretched__Black_2_5_sec_wav);
    EXPECT_EQ (size, BinaryData::Stretched__Black_2_5_sec_wavSize);
    EXPECT_EQ (BinaryData::EMT_1_sec_wavSize, 44 + 6 * 67229);
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("Stretched__Black_8_sec_wav"), "Stretched - Black 8 sec.wav");
}

TEST (BinaryData, LookupComparesHashesOnlyButFileNameLookupComparesNames)
{
    // Raising one character by 1 and lowering the next by 31 keeps hash*31 + byte unchanged.
    const char* impostor = "F.T_1_sec_wav";
    // For the first two characters, E and M give 69 * 31 + 77 = 2216, and F and the full stop give
    // 70 * 31 + 46 = 2216.
    ASSERT_EQ (orvex::binarydata::nameHash (impostor), orvex::binarydata::nameHash ("EMT_1_sec_wav"));

    int size = 0;
    EXPECT_EQ (BinaryData::getNamedResource (impostor, size), BinaryData::EMT_1_sec_wav);
    EXPECT_EQ (size, BinaryData::EMT_1_sec_wavSize);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (impostor), nullptr);
}

TEST (BinaryData, UnknownEmptyAndNullNamesFindNothing)
{
    // The cast gives the list one element type. The last three names are near misses: no suffix,
    // wrong case, and the file name in place of the resource name.
    for (const char* name : { (const char*) nullptr, "", "EMT_1_sec", "emt_1_sec_wav", "EMT 1 sec.wav" })
    {
        SCOPED_TRACE (name == nullptr ? "null" : name);
        // Starting from a nonzero size shows that a failed lookup itself writes the 0.
        int size = 12345;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr);
    }
}

TEST (BinaryData, ResourceNamesFollowTheFileNames)
{
    // Spaces and full stops turn into underscores and the hyphen is dropped, so " - " leaves two
    // underscores.
    EXPECT_EQ (orvex::binarydata::resourceName ("Stretched - Black 2.5 sec.wav"), "Stretched__Black_2_5_sec_wav");
    EXPECT_EQ (orvex::binarydata::resourceName ("LiberationSans-Regular.ttf"), "LiberationSansRegular_ttf");
    EXPECT_EQ (orvex::binarydata::resourceName ("delete_user_preset_window.png"), "delete_user_preset_window_png");
    // An identifier can't begin with a digit, hence the underscore in front.
    EXPECT_EQ (orvex::binarydata::resourceName ("3d.png"), "_3d_png");
}
