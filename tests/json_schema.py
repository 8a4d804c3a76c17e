"""Checks a JSON value against a JSON Schema, for the part of the language
that doc/callers.schema.json uses: type (one or a list), const, required,
properties, additionalProperties (false), items, maxItems, maxLength,
minimum, pattern, $ref to "#/$defs/...", and if / then / else.  Anything
else in a schema is refused, so that the schema can't say more than this
checks."""
import re

KNOWN = {"$schema", "$id", "$defs", "title", "description", "type", "const",
         "required", "properties", "additionalProperties", "items",
         "maxItems", "maxLength", "minimum", "pattern", "$ref", "if", "then",
         "else"}

TYPES = {
    "object": lambda v: isinstance(v, dict),
    "array": lambda v: isinstance(v, list),
    "string": lambda v: isinstance(v, str),
    "integer": lambda v: isinstance(v, int) and not isinstance(v, bool),
    "boolean": lambda v: isinstance(v, bool),
    "null": lambda v: v is None,
}


def errors(value, schema, root=None, where="$"):
    """The ways `value` breaks `schema`, as "where: what" lines; none when
    it holds."""
    root = schema if root is None else root
    unknown = set(schema) - KNOWN
    if unknown:
        raise ValueError(f"{where}: the checker knows no {sorted(unknown)}")
    found = []
    if "$ref" in schema:
        target = root
        for part in schema["$ref"].removeprefix("#/").split("/"):
            target = target[part]
        found += errors(value, target, root, where)
    if "type" in schema:
        types = schema["type"]
        types = [types] if isinstance(types, str) else types
        if not any(TYPES[t](value) for t in types):
            found.append(f"{where}: {value!r} is not of type {types}")
            return found
    if "const" in schema and value != schema["const"]:
        found.append(f"{where}: {value!r} is not {schema['const']!r}")
    if isinstance(value, dict):
        for key in schema.get("required", []):
            if key not in value:
                found.append(f"{where}: {key!r} is missing")
        properties = schema.get("properties", {})
        for key, item in value.items():
            if key in properties:
                found += errors(item, properties[key], root, f"{where}.{key}")
            elif schema.get("additionalProperties") is False:
                found.append(f"{where}: {key!r} is not allowed")
    if isinstance(value, list):
        if "maxItems" in schema and len(value) > schema["maxItems"]:
            found.append(f"{where}: more than {schema['maxItems']} items")
        if "items" in schema:
            for index, item in enumerate(value):
                found += errors(item, schema["items"], root,
                                f"{where}[{index}]")
    if isinstance(value, str):
        if "maxLength" in schema and len(value) > schema["maxLength"]:
            found.append(f"{where}: longer than {schema['maxLength']}")
        if "pattern" in schema and not re.search(schema["pattern"], value):
            found.append(f"{where}: {value!r} does not match "
                         f"{schema['pattern']}")
    if ("minimum" in schema and TYPES["integer"](value) and
            value < schema["minimum"]):
        found.append(f"{where}: {value} is below {schema['minimum']}")
    if "if" in schema:
        branch = "then" if not errors(value, schema["if"], root) else "else"
        if branch in schema:
            found += errors(value, schema[branch], root, where)
    return found
