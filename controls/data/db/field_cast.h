// A field as one of its kinds, or nullptr: what the data-aware fields and the
// default editors share.
#pragma once

class TField;

template <class T>
T* As(TField* AField) {
    return dynamic_cast<T*>(AField);
}
