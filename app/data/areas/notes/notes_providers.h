#pragma once

#include <vector>

#include "core/state/provider.h"
#include "data/areas/question_groups/question_grouping.h"
#include "data/models/question_bank_models.h"
#include "data/models/user_data_models.h"

namespace pellbrook {

// The draft-paper collections: the current subject's questions that have a
// drawing, grouped, and every drawing with its question. The drawings live in
// this device's user database, not on the server: they are not the signed-in
// user's data and stay across sign-ins.

using NoteFilter = QuestionGrouping;
using NoteGroup = QuestionGroup;
// The groups in display order (largest first).
using NotesState = std::vector<NoteGroup>;

struct NoteWithQuestion {
  Note note;
  Question question;
};

// The current subject's questions with a drawing under one grouping. Read
// again on every opening and after a practice (the drawings may have changed).
extern const state::FutureProviderFamily<NotesState, NoteFilter> notesProvider;

// Every drawing of the current subject's questions, newest first; one entry
// per drawing, drawings of questions the bank lacks left out.
extern const state::FutureProvider<std::vector<NoteWithQuestion>> allNotesForSubjectProvider;

// Drops the collections (the practice screen may have saved a drawing).
void invalidateNotes(state::Container& container);

}  // namespace pellbrook
