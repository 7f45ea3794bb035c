/*
 * Loads a filter word; an installed hook's output replaces the loaded text entirely, even when it
 * is empty.
 */
#include "controls/data/storage/filter_texts.h"

#include "controls/editcore/edit_repository.h"

String FilterWord(const ResourceString& AWord) {
    const String text = LoadResString(AWord);
    if (!FilterResourceStringHook) return text;
    String result;
    FilterResourceStringHook(text, result);
    return result;
}
