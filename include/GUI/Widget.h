// GUI::Widget: the base of every control a layer shows.
//
// A widget has a name, a place and size in its parent's space (integer pixels, y
// up), a colour, behaviour flags, an optional hit mask and a list of counted child
// widgets. Each input, drawing and update operation has a plain form, which derived
// widgets override, and a tree form, which walks the children and then calls the
// plain form. By default a widget can be pressed and, unless frozen, dragged; the
// drag keeps its centre on the screen.
//
// Main thread only; no locks. Depends on RefCounter, Message, the point and
// rectangle types, the render device (screen size, model-view stack), the colour
// stack, textures (the input mask) and the resource registry.
#pragma once

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <rapidxml/rapidxml.hpp>

#include "Core/Message.h"
#include "RefCounter.h"
#include "Utils/Color.h"
#include "Utils/IPoint.h"
#include "Utils/IRect.h"

namespace Render {
class Texture;
}

namespace GUI {

class Widget : public RefCounter {
public:
    typedef boost::intrusive_ptr<Widget> HardPtr;
    typedef std::vector<HardPtr> Children;

    explicit Widget(const std::string& name);
    // Reads the base part of the element (ReadXml).
    Widget(const std::string& name, rapidxml::xml_node<char>* elem);
    ~Widget() override;

    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // Point in parent space.
    virtual bool HitTest(const IPoint& point);
    // True when the press is taken.
    virtual bool MouseDown(const IPoint& point);
    virtual void MouseUp(const IPoint& point);
    virtual void MouseMove(const IPoint& point);
    virtual void MouseWheel(int steps);
    virtual void MouseCancel();
    // Reserved: kept in the operation set for derived widgets; nothing calls them.
    virtual bool SpareQuery(float value, int param);
    virtual void SpareNotify(float value, int param);
    virtual void Deactivate();
    // Draws in the parent space.
    virtual void Draw();
    virtual void Update(float dt);
    virtual void SpareHook();
    virtual void AcceptMessage(const Message& message);
    // A question the widget does not know is answered with an empty message.
    virtual Message QueryState(const Message& message);

    // The tree forms. All but UpdateTree skip a hidden widget and its children.
    // The pointer's tree forms start a walk (the walk forms below) at a point in
    // this widget's parent space, which goes down in 64 bits: every widget of the
    // tree is walked with the exact point in its parent's space (minus the
    // positions of all the widgets above it), however far outside int the way goes,
    // and its plain handler gets that point held at the limits of int
    // (WidePoint::Held). So a point that comes back into int below arrives exact,
    // and one beyond int hits no widget within range.
    virtual bool MouseDownTree(const IPoint& point);
    virtual void MouseUpTree(const IPoint& point);
    virtual void MouseMoveTree(const IPoint& point);
    virtual void MouseWheelTree(int steps);
    virtual bool SpareQueryTree(float value, int param);
    virtual void SpareNotifyTree(float value, int param);
    virtual void DeactivateTree();
    virtual void DrawTree();
    virtual void UpdateTree(float dt);

    // Reads "freeze", "static", "visible", "position" and "input_mask".
    void ReadXml(rapidxml::xml_node<char>* elem);

    // Appends a counted reference and makes this widget the child's parent.
    void AddChild(Widget* child);
    void SetInputMask(Render::Texture* texture) { _inputMask = texture; }
    Render::Texture* GetInputMask() const { return _inputMask; }

    void setPosition(const IPoint& p);
    void setClientRect(const IRect& r);
    void setInitPosition() { initPosition = position; }
    void ResetPosition();
    // The position plus half the size, held at the limits of int.
    IPoint GetCenterPosition() const;
    // Moves the drawing place only, to the point minus half the size held at the
    // limits of int; the client rect stays.
    void SetCenterPosition(const IPoint& p);
    // Where the parent space lies in the layer's space: the sum of the parents'
    // positions, a coordinate beyond the range of int held at its limit.
    IPoint getParentPosition() const;
    // The first direct child of exactly that name, or null.
    Widget* getChild(const std::string& childName) const;
    const Color& getColor() const { return _color; }
    void setColor(const Color& color) { _color = color; }
    bool isVisible() const { return _visible; }
    void setVisible(bool visible) { _visible = visible; }
    void setStatic(bool isStatic) { _static = isStatic; }

    const std::string& GetLayerName() const { return _layerName; }
    void SetLayerName(const std::string& layerName) { _layerName = layerName; }
    Widget* GetParent() const { return _parent; }
    const Children& GetChildren() const { return _children; }
    bool IsPressed() const { return _pressed; }
    bool IsMouseOver() const { return _mouseOver; }
    bool IsFrozen() const { return _freeze; }
    bool IsStatic() const { return _static; }
    int GetWidth() const { return _width; }
    int GetHeight() const { return _height; }

    std::string name;
    IPoint initPosition;
    // Lower-left corner, in parent space.
    IPoint position;
    // The hit rectangle, in parent space.
    IRect clientRect;

protected:
    // The walks of the pointer's tree forms: a parent walks each child with the
    // point in 64 bits, so a widget that changes how a walk passes it when it is
    // a child overrides these; overriding a tree form changes only walks that
    // start at it (a layer starts them at its root widgets).
    virtual bool MouseDownWalk(const WidePoint& point);
    virtual void MouseUpWalk(const WidePoint& point);
    virtual void MouseMoveWalk(const WidePoint& point);

    // Releases the children (in order) and empties the names. Derived destructors
    // call it after destroying their own members; calling it twice is harmless.
    void DestroyMembers();
    // Moves the widget with the pointer from the drag start, keeping its centre on
    // the screen; at an edge the drag restarts from the current pointer. Computed
    // in 64 bits: the start and the pointer may lie anywhere in int.
    void DragTo(const IPoint& point);

    std::string _layerName;
    // Not counted: the parent holds this widget.
    Widget* _parent;
    Children _children;
    bool _freeze;
    bool _static;
    bool _visible;
    bool _mouseActive;
    bool _pressed;
    bool _mouseOver;
    IPoint _dragStartMouse;
    IPoint _dragStartPosition;
    Color _color;
    // Not counted: the resource registry owns textures.
    Render::Texture* _inputMask;
    // Shrinks the hit rectangle on every side when there is no mask.
    int _hitInset;
    int _width;
    int _height;
};

}  // namespace GUI
