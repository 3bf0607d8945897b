/*
 * Checks how reflowLicence() turns a licence that was wrapped at a fixed width into text that a
 * label can wrap itself. A table pairs each input with the exact text expected, and one loop
 * compares them. Some cases must be joined and the others must come back as they were, since a
 * wrong join would run headings, notices or list items together.
 */
#include "LicenceTexts.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(ReflowLicence, JoinsOnlyTheLinesBrokenForWidth) {
    const struct {
        const char* name;
        const char* text;
        // Equal to text where nothing may be joined. A final newline and the blank line between
        // paragraphs are kept too.
        const char* shown;
    } cases[] = {
        {"paragraph",
         "Permission is hereby granted, free of charge, to any person obtaining a copy\n"
         "of this software and associated documentation files (the \"Software\"), to deal\n"
         "in the Software.\n",
         "Permission is hereby granted, free of charge, to any person obtaining a copy of this software and "
         "associated documentation files (the \"Software\"), to deal in the Software.\n"},
        {"paragraphs stay apart",
         "The above copyright notice and this permission notice shall be included in all\ncopies.\n\nTHE SOFTWARE",
         "The above copyright notice and this permission notice shall be included in all copies.\n\nTHE SOFTWARE"},
        {"short lines", "MIT License\nCopyright (c) 2016 someone\n", "MIT License\nCopyright (c) 2016 someone\n"},
        {"copyright after a long line",
         "Copyright (c) 2012 Google, Inc. All rights reserved, and more words here too.\nCopyright (c) 2009 Andreas",
         "Copyright (c) 2012 Google, Inc. All rights reserved, and more words here too.\nCopyright (c) 2009 Andreas"},
        {"list items",
         "modification, are permitted provided that the following conditions are met:\n"
         "1. Redistributions of source code must retain the above copyright notice, this\n"
         "   list of conditions and the following disclaimer.\n"
         "* Neither the name\n"
         "(a) first",
         "modification, are permitted provided that the following conditions are met:\n"
         "1. Redistributions of source code must retain the above copyright notice, this\n"
         "   list of conditions and the following disclaimer.\n"
         "* Neither the name\n"
         "(a) first"},
        {"indented fields of a copyright file",
         "Files: src/corelib/a very long path name that goes on and on and on/*.cpp\n Copyright: 2020 The Qt Company",
         "Files: src/corelib/a very long path name that goes on and on and on/*.cpp\n Copyright: 2020 The Qt Company"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reflowLicence(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown));
    }
}

} // namespace
} // namespace shell
