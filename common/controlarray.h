#pragma once

#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <map>
#include <vector>

// The object name of an element of a control array, as the design writes it: "Label2(50)".
inline QString controlName(const QString &array, int index) {
    return QStringLiteral("%1(%2)").arg(array).arg(index);
}

// A control array: the controls of one name, addressed by the design's own
// indices. Only the indices that exist are held; the controls belong to their
// parent widget. The array holds guarded pointers, so a control deleted by its
// parent simply drops out of the array instead of dangling.
template <typename Control> class ControlArray {
public:
    // Adds a control under an index that the array does not hold yet.
    void insert(int index, Control *control) {
        if (!control || contains(index))
            qFatal("ControlArray: element %d inserted twice or null", index);
        controls_.insert_or_assign(index, QPointer<Control>(control));
    }

    // Takes the element out of the array; the control itself is left alone.
    void remove(int index) { controls_.erase(index); }

    bool contains(int index) const {
        const auto it = controls_.find(index);
        return it != controls_.end() && !it->second.isNull();
    }

    // The element, or null when the array holds no such element (never held,
    // removed, or deleted since).
    Control *value(int index) const {
        const auto it = controls_.find(index);
        return it == controls_.end() ? nullptr : it->second.data();
    }

    // The element, which must exist: asking for one that does not is a fault
    // of the caller and stops the program in every build, rather than handing
    // back a pointer to nothing.
    Control *operator[](int index) const {
        Control *control = value(index);
        if (!control)
            qFatal("ControlArray: no element %d", index);
        return control;
    }

    // The indices of the elements that exist, in increasing order.
    std::vector<int> indices() const {
        std::vector<int> result;
        result.reserve(controls_.size());
        for (const auto &[index, control] : controls_)
            if (!control.isNull())
                result.push_back(index);
        return result;
    }

    std::size_t size() const { return indices().size(); }

private:
    std::map<int, QPointer<Control>> controls_;
};
