#pragma once

#include <QImage>
#include <QRect>
#include <memory>

#include "platform/linux/portal/AreaSelector.h"

// What the user sees of an Area capture, and how the test answers for them.
struct AreaPick {
    bool shown = false;
    bool closed = false;
    QImage picture;
    QRect layout;
    AreaSelector::Answer answer;
};

// Stands in for the overlay: the test picks the area or gives up.
class FakeAreaSelector : public AreaSelector {
public:
    explicit FakeAreaSelector(std::shared_ptr<AreaPick> pick) : pick_(std::move(pick)) {}
    ~FakeAreaSelector() override { pick_->closed = true; }

    void select(const QImage& picture, const QRect& layout, Answer answer) override {
        pick_->shown = true;
        pick_->picture = picture;
        pick_->layout = layout;
        pick_->answer = std::move(answer);
    }

private:
    std::shared_ptr<AreaPick> pick_;
};
