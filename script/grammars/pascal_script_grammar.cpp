// The PascalScript grammar document: tokenizer settings, keywords, error texts and
// type aliases. It is registered under its name at start-up.
#include "framework/rtl/units.h"
#include "script/core/language_registry.h"
#include "script/grammars/grammar_document.h"

namespace {

const wchar_t* const kGrammar = LR"xml(<?xml version="1.0"?>
<language text="PascalScript">
  <parser>
    <commentline1 text="//"/>
    <commentblock1 text="{,}"/>
    <commentblock2 text="(*,*)"/>
    <stringquotes text="'"/>
    <hexsequence text="$"/>
    <keywords>
      <and/> <array/> <begin/> <break/> <case/> <const/> <continue/> <div/> <do/> <downto/>
      <else/> <end/> <except/> <exit/> <finally/> <for/> <function/> <goto/> <if/> <in/> <is/>
      <label/> <mod/> <not/> <of/> <or/> <procedure/> <program/> <repeat/> <shl/> <shr/> <then/>
      <to/> <try/> <until/> <uses/> <var/> <while/> <with/> <xor/>
    </keywords>
    <errors>
      <err1 text="Identifier expected"/>
      <err2 text="Expression expected"/>
      <err3 text="Statement expected"/>
      <err4 text="':' expected"/>
      <err5 text="';' expected"/>
      <err6 text="'.' expected"/>
      <err7 text="')' expected"/>
      <err8 text="']' expected"/>
      <err9 text="'=' expected"/>
      <err10 text="'BEGIN' expected"/>
      <err11 text="'END' expected"/>
      <err12 text="'OF' expected"/>
      <err13 text="'THEN' expected"/>
      <err14 text="'UNTIL' expected"/>
      <err15 text="'TO' or 'DOWNTO' expected"/>
      <err16 text="'DO' expected"/>
      <err17 text="'FINALLY' or 'EXCEPT' expected"/>
      <err18 text="'[' expected"/>
      <err19 text="'..' expected"/>
      <err20 text="'&#62;' expected"/>
    </errors>
  </parser>
  <types/>
</language>
)xml";

void RegisterPascalScriptGrammar() { RegisterLanguage(kPascalScript, kGrammar); }

}  // namespace

QV_UNIT(kUnitScript + 1, PascalScriptGrammar, RegisterPascalScriptGrammar, nullptr);
