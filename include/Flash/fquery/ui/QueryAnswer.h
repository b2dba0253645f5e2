// AnswerQuery: how a UI behaviour answers "queryBoolValue" and "queryNumberValue".
// The first behaviour to answer decides: an answered query is left alone; an
// unanswered one takes the value and stops its immediate propagation, so no later
// handler sees it. The selection's queries send one event to each selected object
// in turn, so the first selected object that answers gives the result.
// Main thread only. Depends on QueryEvent.
#pragma once

#include "Flash/events/QueryEvent.h"

namespace fquery {
namespace ui {

template <class T>
void AnswerQuery(QueryEvent<T>& query, T value) {
    if (query.isAnswered()) {
        return;
    }
    query.answer(value);
    query.stopImmediatePropagation();
}

}  // namespace ui
}  // namespace fquery
