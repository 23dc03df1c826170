// Remote patches: the operation enum, the read-only patch record and the queue a View records a
// pass into. Every read hands out a new copy; nothing here keeps a view into a queue.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "body.hpp"
#include "conduit.hpp"
#include "py_text.hpp"
#include "quorvex/view_sink.hpp"

namespace py = pybind11;

namespace quorvex::python {

void bind_remote_patches(py::module_& m) {
  py::enum_<RemotePatchOp> op(m, "RemotePatchOp");
  op.value("CreateElement", RemotePatchOp::CreateElement)
      .value("CreateText", RemotePatchOp::CreateText)
      .value("Remove", RemotePatchOp::Remove)
      .value("SetText", RemotePatchOp::SetText)
      .value("SetAttribute", RemotePatchOp::SetAttribute)
      .value("RemoveAttribute", RemotePatchOp::RemoveAttribute);
  add_conduit(op);

  // A secret value (a password) reads empty, as the JSON leaves it out, so a transport that
  // forwards patches one by one cannot leak it; `secret` tells such a patch.
  py::class_<RemotePatch> patch(m, "RemotePatch");
  patch.def_property_readonly("op", [](RemotePatch const& p) { return p.op; })
      .def_property_readonly("id", [](RemotePatch const& p) { return py_text(p.id); })
      .def_property_readonly("parent_id", [](RemotePatch const& p) { return py_text(p.parent_id); })
      .def_property_readonly("tag", [](RemotePatch const& p) { return py_text(p.tag); })
      .def_property_readonly("name", [](RemotePatch const& p) { return py_text(p.name); })
      .def_property_readonly("value",
                             [](RemotePatch const& p) { return py_text(p.secret ? std::string_view() : p.value); })
      .def_property_readonly("index", [](RemotePatch const& p) { return p.index; })
      .def_property_readonly("secret", [](RemotePatch const& p) { return p.secret; });
  add_conduit(patch);

  py::class_<RemotePatchQueue> queue(m, "RemotePatchQueue");
  queue.def(py::init<>())
      .def("clear", &RemotePatchQueue::clear)
      .def("empty", &RemotePatchQueue::empty)
      .def("size", &RemotePatchQueue::size)
      .def("patches", [](RemotePatchQueue const& q) { return std::vector<RemotePatch>(q.patches()); })
      .def("to_json", &RemotePatchQueue::to_json);
  add_conduit(queue);
}

}  // namespace quorvex::python
