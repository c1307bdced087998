// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace ArrangementXml
{
/** The fixed text that asks a language model for an arrangement in the XML
    form. The user replaces "REPLACE_WITH_GENRE" and types the description
    after its last words; the program substitutes nothing. */
extern const char* const XML_Prompt;
} // namespace ArrangementXml
