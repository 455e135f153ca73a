#pragma once

#include <QString>

#include <cassert>
#include <map>
#include <vector>

// The object name of an element of a control array, as the design writes it: "Label2(50)".
inline QString controlName(const QString &array, int index) {
    return QStringLiteral("%1(%2)").arg(array).arg(index);
}

// A control array: the controls of one name, addressed by the design's own
// indices. Only the indices that exist are held; the controls belong to their
// parent widget.
template <typename Control> class ControlArray {
public:
    void insert(int index, Control *control) {
        assert(control && !contains(index));
        controls_.emplace(index, control);
    }

    bool contains(int index) const { return controls_.count(index) != 0; }

    Control *operator[](int index) const {
        const auto it = controls_.find(index);
        assert(it != controls_.end());
        return it->second;
    }

    std::vector<int> indices() const {
        std::vector<int> result;
        result.reserve(controls_.size());
        for (const auto &entry : controls_)
            result.push_back(entry.first);
        return result;
    }

    std::size_t size() const { return controls_.size(); }

    auto begin() const { return controls_.begin(); }
    auto end() const { return controls_.end(); }

private:
    std::map<int, Control *> controls_;
};
