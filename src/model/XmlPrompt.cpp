// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/XmlPrompt.h"

// The examples and rules describe the layout that ArrangementXml::read accepts
// (one-letter type codes, heights, lengths in bars), so that the model's answer
// can be pasted back in as it is. The two examples are the included "Big Hit"
// and "That Summer Feeling"; the tests read them back and compare.

namespace ArrangementXml
{
// A raw string literal with the delimiter "prompt", so the XML examples' double quotes, the
// single-quoted genre names and the parentheses in the prose need no escaping. Only the sequence
// ")prompt" followed by a double quote could end it early. The restrictions appear twice, once as
// a list and once as a single sentence. The text ends with "description: " and a trailing space,
// with nothing after it, so whatever the user types continues the last sentence directly.
const char* const XML_Prompt = R"prompt(Hello! I am working with Velarin, a plug-in that helps musicians arrange their music inside their digital audio workstation. In Velarin users create, share and edit song arrangements: an arrangement is a row of blocks (intro, verses, choruses, a bridge, an outro and so on), every block is of one of eight block types, and every block type has one length in bars for the whole song. Arrangements can be written as XML. Here are two example arrangements in this XML format:

<?xml version="1.0" encoding="UTF-8"?>

<Arrangement Version="126" Genre="RnB/Hip-Hop" Name="Big Hit">
  <Blocks>
    <Block Type="I" HeightL="2" HeightR="3"/>
    <Block Type="A" HeightL="3" HeightR="3"/>
    <Block Type="A" HeightL="3" HeightR="3"/>
    <Block Type="P" HeightL="6" HeightR="7"/>
    <Block Type="B" HeightL="7" HeightR="7"/>
    <Block Type="A" HeightL="3" HeightR="3"/>
    <Block Type="P" HeightL="6" HeightR="7"/>
    <Block Type="B" HeightL="7" HeightR="7"/>
    <Block Type="A" HeightL="3" HeightR="3"/>
    <Block Type="P" HeightL="6" HeightR="7"/>
    <Block Type="B" HeightL="7" HeightR="7"/>
    <Block Type="C" HeightL="5" HeightR="5"/>
    <Block Type="P" HeightL="6" HeightR="7"/>
    <Block Type="B" HeightL="7" HeightR="7"/>
    <Block Type="B" HeightL="7" HeightR="7"/>
    <Block Type="O" HeightL="3" HeightR="2"/>
  </Blocks>
  <Types>
    <A Length="8"/>
    <B Length="8"/>
    <C Length="8"/>
    <R Length="4"/>
    <P Length="2"/>
    <I Length="4"/>
    <O Length="4"/>
    <S Length="8"/>
  </Types>
</Arrangement>

<Arrangement Version="126" Genre="RnB/Hip-Hop" Name="That Summer Feeling">
  <Blocks>
    <Block Type="I" HeightL="2" HeightR="3"/>
    <Block Type="A" HeightL="3" HeightR="3"/>
    <Block Type="A" HeightL="3" HeightR="3"/>
    <Block Type="P" HeightL="6" HeightR="7"/>
    <Block Type="B" HeightL="7" HeightR="7"/>
    <Block Type="A" HeightL="3" HeightR="3"/>
    <Block Type="S" HeightL="2" HeightR="2"/>
    <Block Type="R" HeightL="4" HeightR="4"/>
    <Block Type="P" HeightL="6" HeightR="7"/>
    <Block Type="B" HeightL="7" HeightR="7"/>
    <Block Type="R" HeightL="4" HeightR="4"/>
    <Block Type="O" HeightL="3" HeightR="2"/>
  </Blocks>
  <Types>
    <A Length="12"/>
    <B Length="4"/>
    <C Length="12"/>
    <R Length="12"/>
    <P Length="6"/>
    <I Length="6"/>
    <O Length="8"/>
    <S Length="8"/>
  </Types>
</Arrangement>

How the format works:
- "Arrangement" is the root element. "Version" is always "126", "Genre" is the genre of the song and "Name" is the title of the song.
- "Blocks" holds one "Block" element per block, in the order in which the blocks are played, first block first.
- The "Type" of a block is the one-letter code of its block type: A = Verse, B = Chorus, C = Solo-Break, R = Bridge, P = Pre-Chorus, I = Intro, O = Outro/Fade Out, S = Air (a moment of silence or an effect break that builds suspense before a big change).
- "HeightL" and "HeightR" are the intensity of the block at its start and at its end, whole numbers from 1 (calm, sparse) to 7 (full, loudest). A pre-chorus that builds up may go from 6 to 7, an outro that fades may go from 3 to 2.
- "Types" holds one element per block type, named by its code, whose "Length" is the length in bars of every block of that type. All blocks of one type have the same length.

Restrictions:
- At most 32 blocks; most songs have around 8-18 or so blocks.
- Always the eight block types A (Verse), B (Chorus), C (Solo-Break), R (Bridge), P (Pre-Chorus), I (Intro), O (Outro/Fade Out) and S (Air). A block's "Type" is only ever one of these eight letters, never a name.
- "Types" always lists all eight codes A, B, C, R, P, I, O and S, each exactly once, even when no block uses that type.
- Lengths only 1, 2, 3, 4, 6, 8, 10, 12, 16, 24 or 32 bars; no other numbers.
- Heights only 1 to 7.
- The genre is one of the five genres 'Pop/Rock/Disco' 'EDM/House/Electronic' 'RnB/Hip-Hop' 'Jazz/Blues' 'Ambient', written exactly like this.

Once more, because an arrangement that breaks them cannot be loaded: at most 32 blocks (most songs have around 8-18 or so blocks); always the eight types 'A' 'B' 'C' 'R' 'P' 'I' 'O' 'S' (Verse, Chorus, Solo-Break, Bridge, Pre-Chorus, Intro, Outro/Fade Out, Air), as one-letter codes; lengths only 1, 2, 3, 4, 6, 8, 10, 12, 16, 24, 32; heights only 1 to 7; and only the five genres 'Pop/Rock/Disco' 'EDM/House/Electronic' 'RnB/Hip-Hop' 'Jazz/Blues' 'Ambient'.

You are an experienced hit songwriter and producer who has written chart-topping songs in every one of these genres. Your task is to design the arrangement of a hit song for the genre and the description given below. Before you answer, research on the web how successful songs of this genre and of this kind are structured: the order of their parts, the usual lengths in bars and where the intensity rises and falls. Then answer with one valid XML arrangement in exactly the format of the examples that keeps all the restrictions above. Answer with the XML only, without explanations and without code fences, so that it can be pasted into Velarin as it is.

Please design the arrangement of a hit song of genre "REPLACE_WITH_GENRE" that is with this description: )prompt";
} // namespace ArrangementXml
